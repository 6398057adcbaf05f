// A fault reported with qFatal still saves the snow play before the program ends.

#include "Kelvara/Shell/AbruptEnd.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// Runs in the child process of EXPECT_DEATH, so the application object and the fatal end stay out
// of the test program.
void saveAndFail(const QString& marker)
{
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    // Still in scope when qFatal is called, which is what makes it save.
    const SaveOnAbruptEnd hook([&marker] {
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly))
            file.write("saved");
    });
    qFatal("A snow buffer could not be made");
}

// The child's memory is lost with it, so the save is proved by a file that the parent can look
// for.
TEST(SaveOnAbruptEndDeathTest, AFaultSavesThePlayFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("snowmen.json"));
    EXPECT_DEATH(saveAndFail(marker), "a fault ends the program: saving the snow play");
    EXPECT_TRUE(QFile::exists(marker));
}

// The inner block destroys the hook before qFatal, so the program still dies but the marker must
// not appear.
TEST(SaveOnAbruptEndDeathTest, NothingIsSavedOnceTheHookIsGone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("snowmen.json"));
    EXPECT_DEATH(
        {
            {
                const SaveOnAbruptEnd hook([&marker] { QFile(marker).open(QIODevice::WriteOnly); });
            }
            qFatal("after the run");
        },
        "after the run");
    EXPECT_FALSE(QFile::exists(marker));
}

} // namespace
} // namespace kelvara::app
