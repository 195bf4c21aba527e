#pragma once

// Settings that the platform keeps for the application. This platform has none: no key
// exists and every getter throws lang::Exception "AppSettings::getX not supported".

#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class AppSettingsImpl;

class AppSettings : public lang::Object {
 public:
  AppSettings();
  ~AppSettings() override;

  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  bool isBoolean(const lang::String& key) const;
  bool isNumber(const lang::String& key) const;
  bool isString(const lang::String& key) const;

  bool getBoolean(const lang::String& key) const;
  lang::String getString(const lang::String& key) const;
  double getNumber(const lang::String& key) const;

 private:
  lang::Ptr<AppSettingsImpl> m_impl;
};

}  // namespace pf
