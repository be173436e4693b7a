// A test run read back from any snapshot file: it never crashes, and what it
// reads is written again to lines that read back as the same run, so a
// service record made from a damaged file shows only what the file held.
#include <string>
#include <string_view>

#include "plans/test_run.h"
#include "tests/fuzz/fuzz_check.h"

using namespace zn84::plans;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto run = ParseTestRunComments(text);
    if (!run) return 0;
    const std::string again = TestRunComments(*run);
    FUZZ_CHECK(again.find('\r') == std::string::npos, "a control byte kept in a line");
    for (std::size_t at = 0; at < again.size();) {
        FUZZ_CHECK(again.compare(at, 2, "# ") == 0, "a line that is not a comment");
        at = again.find('\n', at) + 1;
        FUZZ_CHECK(at != 0, "a line without its end");
    }
    const auto back = ParseTestRunComments(again);
    FUZZ_CHECK(back.has_value(), "a run written again does not read back");
    FUZZ_CHECK(TestRunComments(*back) == again, "a run changed on its way through its lines");
    return 0;
}
