// io::DataInputStream over an io::ByteArrayInputStream of arbitrary bytes: a script at
// the end of the input picks which values to read, the rest is the stream. Short data
// must give io::IOException, never an overread or a huge allocation.

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "FuzzSupport.h"
#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "lang/Array.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  // Each script byte is one step; whatever follows the script becomes the stream contents.
  const std::vector<uint8_t> script =
      provider.ConsumeBytes<uint8_t>(provider.ConsumeIntegralInRange(0, 16));
  const std::vector<uint8_t> bytes = provider.ConsumeRemainingBytes<uint8_t>();
  io::ByteArrayInputStream source(bytes.data(), int(bytes.size()));
  io::DataInputStream in(&source);

  for (size_t step = 0; step < script.size(); ++step) {
    const uint8_t op = script[step];
    // The high nibble 0..15 maps to 0*3-5 = -5 up to 15*3-5 = 40; for example, op 0x2B has nibble
    // 2, giving argument 1, and low nibble 11 selects read.
    const int argument = int(op >> 4) * 3 - 5;  // -5 .. 40, negatives included
    // Each step is wrapped on its own, and all steps share one stream, so a later step reads from
    // wherever earlier steps left the position.
    vxfuzz::expectEngineErrorsOnly([&] {
      switch (op & 0x0F) {
        case 0:
          (void)in.readUTF();
          break;
        case 1: {
          // The buffer holds one byte more than the argument, prefilled with 0x5A, so any write
          // past the argument bytes changes the last byte and traps. A non-positive argument
          // passes a null pointer instead.
          std::vector<char> buffer(size_t(argument > 0 ? argument : 0) + 1, '\x5A');
          in.readUTF(argument > 0 ? buffer.data() : nullptr, argument);
          if (buffer.back() != '\x5A') {
            __builtin_trap();
          }
          break;
        }
        case 2: {
          lang::Array<char> target;
          in.readUTF(target);
          // The array form must always leave a NUL-terminated result.
          if (target.size() < 1 || target[target.size() - 1] != 0) {
            __builtin_trap();
          }
          break;
        }
        case 3:
          (void)in.readChars(argument);
          break;
        case 4:
          (void)in.readInt();
          break;
        case 5:
          (void)in.readShort();
          break;
        case 6:
          (void)in.readFloat();
          break;
        case 7:
          (void)in.readDouble();
          break;
        case 8:
          (void)in.readByte();
          (void)in.readBoolean();
          (void)in.readChar();
          break;
        case 9: {
          const int skipped = in.skip(argument);
          // Skipping a non-negative count must never report a negative number.
          if (skipped < 0 && argument >= 0) {
            __builtin_trap();
          }
          break;
        }
        case 10:
          // This case only runs when the low nibble is 10, so op % 4 is always 10 % 4 = 2.
          in.seek(argument, io::InputStream::SeekMode(op % 4));
          break;
        case 11: {
          std::vector<char> buffer(size_t(argument > 0 ? argument : 0) + 1, '\x5A');
          const int got = in.read(argument > 0 ? buffer.data() : nullptr, argument);
          // The returned count may not exceed the bytes asked for.
          if (got > (argument > 0 ? argument : 0) || buffer.back() != '\x5A') {
            __builtin_trap();
          }
          break;
        }
        case 12: {
          std::vector<char> buffer(size_t(argument > 0 ? argument : 0) + 1, '\x5A');
          in.readFully(argument > 0 ? buffer.data() : nullptr, argument > 0 ? argument : 0);
          break;
        }
        default:
          (void)in.available();
          (void)source.available();
          break;
      }
    });
  }
  return 0;
}
