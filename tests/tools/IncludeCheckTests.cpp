// The include check on small trees of rooms made here: what it lets through and what it stops.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The exit verdict of one run together with what it printed. The report is kept even for a pass,
// so that a failed expectation can show it.
struct Outcome {
    bool passed = false;
    std::string output;
};

using Files = std::map<std::string, std::string>;

// Writes `files` under a fresh folder and runs the check there.
Outcome check(const Files& files)
{
    // The process id and the test name keep runs side by side out of each other's trees. A
    // parameterised test's name holds a slash, as in FailsNamingWhere/upward, so its root lies one
    // folder deeper.
    const fs::path root = fs::temp_directory_path()
        / ("include-check-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left under the same name by an earlier process would otherwise be checked along with
    // the new ones.
    fs::remove_all(root);
    for (const auto& [path, text] : files) {
        // The keys must be relative paths: joining an absolute one with / would drop the root and
        // write outside the scratch tree.
        fs::create_directories((root / path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the script starts.
        std::ofstream(root / path) << text;
    }
    // The macro must expand to a string literal, since it is joined to its neighbours at compile
    // time. popen reads only standard output, hence the redirection of the error stream into it.
    const std::string command = "bash " KELVARA_INCLUDE_CHECK " " + root.string() + " 2>&1";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    // A line longer than 511 characters arrives in pieces and is joined again by the append.
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        outcome.output += buffer;
    // The script's status is known only once the pipe is closed. When popen fails, -1 stands in,
    // which does not count as a normal exit, so the outcome is a failure.
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    // A script ended by a signal has no exit code and must not pass for a success.
    outcome.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    fs::remove_all(root);
    return outcome;
}

// Two application rooms and a model room: Low below High, Platform beside them.
Files layered()
{
    // High.cpp includes its own room's header although High's list does not name High, and
    // Pointer.hpp reaches into Platform/X11, which has no list of its own. Both have to pass.
    return {
        { "Engine/Core/CMakeLists.txt", "# Core\n# May include:\n" },
        { "Engine/Core/Vec2.hpp", "#pragma once\n" },
        { "Kelvara/Low/CMakeLists.txt", "# Low\n# May include: Engine Platform\n" },
        { "Kelvara/Low/Low.hpp", "#include \"Engine/Core/Vec2.hpp\"\n#include \"Platform/Pointer.hpp\"\n" },
        { "Kelvara/High/CMakeLists.txt", "# High\n# May include: Low Engine\n" },
        { "Kelvara/High/High.cpp", "#include \"Kelvara/High/High.hpp\"\n#include \"Kelvara/Low/Low.hpp\"\n" },
        { "Kelvara/High/High.hpp", "#include <QObject>\n#include <vector>\n" },
        { "Platform/CMakeLists.txt", "# Platform\n# May include: Engine\n" },
        { "Platform/Pointer.hpp", "#include \"Platform/X11/Xcb.hpp\"\n" },
        { "Platform/X11/Xcb.hpp", "#include \"Engine/Core/Vec2.hpp\"\n" },
    };
}

TEST(IncludeCheck, RoomsThatIncludeOnlyWhatTheirListsAllowPass)
{
    const Outcome outcome = check(layered());
    EXPECT_TRUE(outcome.passed) << outcome.output;
}

// One change that spoils the layered tree. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct Fault {
    const char* name;
    Files change; // files added to, or replacing those of, the layered tree
    const char* named; // what the report must name
};

// GoogleTest finds this by argument lookup, so it has to stay in Fault's namespace; a failing case
// is then shown by its name.
void PrintTo(const Fault& fault, std::ostream* out)
{
    *out << fault.name;
}

class IncludeCheckFault : public ::testing::TestWithParam<Fault> { };

TEST_P(IncludeCheckFault, FailsNamingWhere)
{
    Files files = layered();
    // Assigning by key replaces a file the layered tree already has and adds one it lacks.
    for (const auto& [path, text] : GetParam().change)
        files[path] = text;
    const Outcome outcome = check(files);
    EXPECT_FALSE(outcome.passed) << outcome.output;
    EXPECT_NE(outcome.output.find(GetParam().named), std::string::npos) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(Faults, IncludeCheckFault,
    ::testing::Values(
        Fault { "upward",
            { { "Kelvara/Low/Low.cpp",
                "#include \"Kelvara/Low/Low.hpp\"\n\n  #  include \"Kelvara/High/High.hpp\"\n" } },
            "Kelvara/Low/Low.cpp:3: Kelvara/Low may not include Kelvara/High/High.hpp" },
        Fault { "unlisted",
            { { "Kelvara/Side/CMakeLists.txt", "# Side\n# May include: Engine\n" },
                { "Kelvara/Side/Side.hpp", "#include \"Kelvara/Low/Low.hpp\"\n" } },
            "Kelvara/Side may not include Kelvara/Low/Low.hpp" },
        Fault { "cycle", { { "Kelvara/Low/CMakeLists.txt", "# Low\n# May include: High Engine Platform\n" } },
            "cycle: Kelvara/High Kelvara/Low" },
        Fault { "noList", { { "Kelvara/Low/CMakeLists.txt", "# Low: may include anything\n" } },
            "Kelvara/Low/CMakeLists.txt: no '# May include:' line" },
        Fault { "realPlatform", { { "Kelvara/Low/Low.cpp", "#include \"Platform/X11/Xcb.hpp\"\n" } },
            "Kelvara/Low may not include Platform/X11/Xcb.hpp" },
        Fault { "fakes", { { "Kelvara/Low/Low.cpp", "#include \"Platform/Fakes/FakePointer.hpp\"\n" } },
            "Kelvara/Low may not include Platform/Fakes/FakePointer.hpp" },
        Fault { "tests", { { "Kelvara/High/High.cpp", "#include \"tests/Kelvara/Helper.hpp\"\n" } },
            "Kelvara/High may not include tests/Kelvara/Helper.hpp" },
        Fault { "modelIncludesApplication",
            { { "Engine/Core/Vec2.hpp", "#include \"Kelvara/Low/Low.hpp\"\n" } },
            "Engine/Core may not include Kelvara/Low/Low.hpp" }),
    [](const ::testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

TEST(IncludeCheck, ModelRoomsNameEachOtherAndRoomsWithoutCodeNeedNoList)
{
    Files files = layered();
    // World and Toys name each other, which the check lets pass here, while the same between Low
    // and High is the "cycle" fault.
    files["Engine/World/CMakeLists.txt"] = "# World\n# May include: Toys Core\n";
    files["Engine/World/World.hpp"] = "#include \"Engine/Toys/Toys.hpp\"\n";
    files["Engine/Toys/CMakeLists.txt"] = "# Toys\n# May include: World Core\n";
    files["Engine/Toys/Toys.cpp"] = "#include \"Engine/World/World.hpp\"\n";
    // This list has no "May include" line, and that is accepted because the room holds only a
    // picture; Low, which has code, fails for it in "noList".
    files["Kelvara/Art/CMakeLists.txt"] = "# Pictures only\n";
    files["Kelvara/Art/app/icon.svg"] = "<svg/>\n";
    // High's list says just Engine, and that has to cover Engine/World as well.
    files["Kelvara/High/High.cpp"]
        = "#include \"Engine/World/World.hpp\"\n#include \"Kelvara/Low/Low.hpp\"\n";
    const Outcome outcome = check(files);
    EXPECT_TRUE(outcome.passed) << outcome.output;
}

} // namespace
