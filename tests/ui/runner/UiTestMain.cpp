// The window tests' program:
//   ui_tests --list                  every test function, "<file> <function>"
//                                    (or "<file> <function>:<tag>" for each
//                                    row of one registered with tags)
//   ui_tests <file> [QTest options]  runs that file's test class, e.g.
//                                    ui_tests test_exchange -silent screens
#include <QApplication>
#include <QMetaMethod>
#include <QTest>
#include <cstring>
#include <iostream>
#include <map>

#include "FailureReport.h"
#include "UiTestRegistry.h"

namespace rivo::test {
namespace {

struct Entry {
    const QMetaObject* meta;
    UiTestRun run;
};

std::map<std::string, Entry>& registry() {
    static std::map<std::string, Entry> tests;
    return tests;
}

// Test functions whose rows run one by one: file -> function -> tags.
std::map<std::string, std::map<std::string, UiTestTags>>& tagged() {
    static std::map<std::string, std::map<std::string, UiTestTags>> functions;
    return functions;
}

std::string fileName(const char* file) {
    std::string name = file;
    name = name.substr(name.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

std::string& current() {
    static std::string name;
    return name;
}

// The functions QTest runs as tests: private slots without arguments,
// other than the set-up and clean-up slots and the data functions.
bool isTestFunction(const QMetaMethod& m) {
    if (m.access() != QMetaMethod::Private || m.methodType() != QMetaMethod::Slot || m.parameterCount() != 0 ||
        m.returnType() != QMetaType::Void)
        return false;
    const QByteArray name = m.name();
    return !(name.isEmpty() || name.endsWith("_data") || name == "initTestCase" || name == "cleanupTestCase" ||
             name == "init" || name == "cleanup");
}

void list() {
    for (const auto& [name, entry] : registry())
        for (int i = entry.meta->methodOffset(); i < entry.meta->methodCount(); ++i)
            if (const QMetaMethod m = entry.meta->method(i); isTestFunction(m)) {
                const auto& functions = tagged()[name];
                const auto rows = functions.find(m.name().toStdString());
                if (rows == functions.end()) {
                    std::cout << name << ' ' << m.name().constData() << '\n';
                    continue;
                }
                for (const auto& tag : rows->second()) std::cout << name << ' ' << rows->first << ':' << tag << '\n';
            }
}

}  // namespace

bool registerUiTest(const char* file, const QMetaObject* meta, UiTestRun run) {
    const std::string name = fileName(file);
    if (!registry().emplace(name, Entry{meta, run}).second) {
        std::cerr << "two window-test classes registered for " << name << "\n";
        std::abort();
    }
    return true;
}

bool registerUiTestTags(const char* file, const char* function, UiTestTags tags) {
    tagged()[fileName(file)][function] = tags;
    return true;
}

const std::string& currentUiTest() { return current(); }

}  // namespace rivo::test

int main(int argc, char** argv) {
    using namespace rivo::test;
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        list();
        return 0;
    }
    const auto found = argc >= 2 ? registry().find(argv[1]) : registry().end();
    if (found == registry().end()) {
        std::cerr << "usage: " << argv[0] << " --list | <test file> [QTest options]\ntest files:";
        for (const auto& [name, entry] : registry()) std::cerr << ' ' << name;
        std::cerr << "\n";
        return 2;
    }
    current() = found->first;
    // As QTEST_MAIN does: the application first, the test file's name in
    // place of the program's for QTest.
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // A stand-in ending in a failed test function prints what it saw.
    setFailureProbe([] { return QTest::currentTestFailed(); });
    argv[1] = argv[0];
    return found->second.run(argc - 1, argv + 1);
}
