#pragma once

// The user's preferred languages, in the engine's "en_EN" form.

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class LocaleImpl;

class Locale : public lang::Object {
 public:
  Locale();
  ~Locale() override;

  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;

  // A new array on each call; here always the single "en_EN".
  lang::Array<lang::String> getPreferedLanguages();

 private:
  lang::Ptr<LocaleImpl> m_impl;
};

}  // namespace pf
