#include "lang/Hashtable.h"

#include <climits>

namespace lang {

int Hashtable_getLargerInt(int n) {
  // Roughly doubling primes; each lies just above a power of two except the last.
  static const int primes[13] = {37,   67,   131,   257,   521,   1031,  2053,
                                 4099, 8209, 16411, 32771, 65543, 129403};
  for (int prime : primes) {
    if (prime > n) {
      return prime;
    }
  }
  const long long next = (static_cast<long long>(n) + 129403) | 1;
  return next > INT_MAX ? INT_MAX : int(next);
}

}  // namespace lang
