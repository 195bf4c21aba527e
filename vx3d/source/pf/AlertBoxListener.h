#pragma once

// Told the result of an alert box when it closes.

namespace pf {

class AlertBox;

class AlertBoxListener {
 public:
  virtual ~AlertBoxListener() {}
  // result is one of AlertBox::Result, the same value show() returns.
  virtual void alertBoxClosed(AlertBox* box, int result) = 0;
};

}  // namespace pf
