#ifndef FUZZCHECK_H
#define FUZZCHECK_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Helpers shared by the fuzz targets.
namespace FuzzCheck {

// A copy of the input in a heap block of exactly its size, so that the sanitizer stops any
// read at or beyond the last byte.
inline std::unique_ptr<unsigned char[]> exactCopy(const unsigned char *data, size_t size)
{
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    return copy;
}

inline void fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

} // namespace FuzzCheck

#define FUZZ_CHECK(condition) ((condition) ? void(0) : FuzzCheck::fail(#condition, __FILE__, __LINE__))

#endif // FUZZCHECK_H
