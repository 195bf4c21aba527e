#pragma once

// An identifier of the device. This platform has none: a fixed placeholder of 16 bytes,
// the same on every machine.

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class DeviceIDImpl;

class DeviceID : public lang::Object {
 public:
  static constexpr int ID_SIZE = 16;

  DeviceID();
  ~DeviceID() override;

  DeviceID(const DeviceID&) = delete;
  DeviceID& operator=(const DeviceID&) = delete;

  // The 16 bytes of the identifier.
  lang::Array<char> getDeviceID();
  // The same bytes as 32 lowercase hexadecimal digits.
  lang::String getDeviceIDHash();

 private:
  lang::Ptr<DeviceIDImpl> m_impl;
};

}  // namespace pf
