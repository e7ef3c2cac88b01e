// The window tests share one program (tests/ui/runner/UiTestMain.cpp): each
// test file registers its test class here, and ctest runs every test
// function in a process of its own. One program saves a link against Qt
// and a moc run per test file.
//
// This header is force-included into every window-test file (through their
// precompiled header, UiTestHeaders.h, in the clang tree), so a file ending in the usual
// QTEST_MAIN(Class) registers its class the same way; RIVO_UI_TEST(Class)
// says the same.
#pragma once

#include <QtTest>

#include <string>
#include <vector>

namespace rivo::test {

// Runs one registered test class; argc/argv are QTest's own arguments.
using UiTestRun = int (*)(int argc, char** argv);

// Registers the class in the file `file` (its __FILE__) under the file's
// name without folder and extension, e.g. "test_exchange".
bool registerUiTest(const char* file, const QMetaObject* meta, UiTestRun run);

// A test function whose data rows each run as a ctest test of their own
// ("<file> <function>:<tag>"), so that ctest runs them side by side: `tags`
// gives the rows' tags, as its _data function names them.
using UiTestTags = std::vector<std::string> (*)();
bool registerUiTestTags(const char* file, const char* function, UiTestTags tags);

// The registered name of the test class this process runs.
const std::string& currentUiTest();

}  // namespace rivo::test

// A class whose process needs more than QTest::qExec (e.g. a child role of
// its own) registers a run function instead.
#define RIVO_UI_TEST_RUN(Class, run)                                                                 \
    namespace {                                                                                     \
    [[maybe_unused]] const bool rivoUiTestRegistered =                                              \
        ::rivo::test::registerUiTest(__FILE__, &Class::staticMetaObject, run);                      \
    }

#define RIVO_UI_TEST_TAGS(function, tags)                                                            \
    namespace {                                                                                     \
    [[maybe_unused]] const bool rivoUiTestTags_##function = ::rivo::test::registerUiTestTags(__FILE__, #function, tags); \
    }

#define RIVO_UI_TEST(Class)                                                                          \
    RIVO_UI_TEST_RUN(Class, [](int argc, char** argv) {                                             \
        Class test;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return QTest::qExec(&test, argc, argv);                                                     \
    })

// QTest's own main() macros would clash with the shared main().
#undef QTEST_MAIN
#undef QTEST_WIDGETS_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN
#define QTEST_MAIN(Class) RIVO_UI_TEST(Class)
#define QTEST_WIDGETS_MAIN(Class) RIVO_UI_TEST(Class)
#define QTEST_GUILESS_MAIN(Class) RIVO_UI_TEST(Class)
#define QTEST_APPLESS_MAIN(Class) RIVO_UI_TEST(Class)
