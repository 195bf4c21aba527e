/*
 * Fixed answers for the locale and the device identifier: each call builds a new array, either the
 * single "en_EN" or the 16 bytes of kDeviceID in order.
 */
#include "pf/linux/PlaceholderImpls.h"

#include "pf/DeviceID.h"

namespace pf {

namespace {

// The placeholder identifier; its hexadecimal form is DeviceID::getDeviceIDHash's
// constant.
const unsigned char kDeviceID[DeviceID::ID_SIZE] = {0x76, 0x78, 0x33, 0x64, 0x2d, 0x6c, 0x69, 0x6e,
                                                    0x75, 0x78, 0x2d, 0x64, 0x65, 0x76, 0x69, 0x63};

}  // namespace

lang::Array<lang::String> LocaleImpl::getPreferedLanguages() {
  lang::Array<lang::String> languages;
  languages.add(lang::String("en_EN"));
  return languages;
}

lang::Array<char> DeviceIDImpl::getDeviceID() {
  lang::Array<char> id;
  for (unsigned char byte : kDeviceID) {
    id.add(char(byte));
  }
  return id;
}

}  // namespace pf
