#pragma once
// A failed check ends the run the way a crash does, so libFuzzer keeps the
// input and reports it; the text says which rule the code broke.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzcheck {

[[noreturn]] inline void Fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "\n==FUZZ CHECK FAILED== %s:%d: %s\n", file, line, what.c_str());
    std::abort();
}

// Bytes as text for a failure message: printable ASCII as is, others \xNN.
inline std::string Show(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace fuzzcheck

#define FUZZ_CHECK(cond, what)                                                 \
    do {                                                                       \
        if (!(cond)) ::fuzzcheck::Fail(__FILE__, __LINE__, std::string(what)); \
    } while (0)
