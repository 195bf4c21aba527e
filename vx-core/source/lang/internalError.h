#pragma once

// Reports a broken internal rule: a debug line, then lang::Exception with the message
// "Internal error at <file>(<line>): <message>".

namespace lang {

[[noreturn]] void internalError(const char* file, int line, const char* message);

}  // namespace lang
