// The file manager's ShowItems against a stand-in FileManager1 service on a private bus, the portal
// route failing over where no portal runs, and xdg-email's argument list.
#include "tests/Platform/X11/PrivateDesktop.hpp"
#include "tests/Platform/X11/StandInService.hpp"

#include "Platform/X11/FreedesktopFileManager.hpp"
#include "Platform/X11/FreedesktopMail.hpp"

#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace kelvara::platform {

namespace {

using testing::PrivateBusConnection;
using testing::PrivateDesktop;
using testing::StandInService;

constexpr int deadline = 20000; // ms: generous, the answer ends the wait

// Waits for a Done callback's answer.
struct Answer {
    // Empty until the callback has run, which keeps an answer of false apart from no answer.
    std::optional<bool> value;
    std::function<void(bool)> done()
    {
        // Captures this, so the Answer has to stay in place until the callback has run. The tests
        // wait for it before the Answer goes out of scope.
        return [this](bool answer) { value = answer; };
    }
    bool arrived()
    {
        // Runs the event loop while it waits, so that replies from the bus can be delivered. False
        // means that the deadline passed.
        return QTest::qWaitFor([this] { return value.has_value(); }, deadline);
    }
};

} // namespace

TEST(FreedesktopFileManager, ShowsTheFileThroughFileManager1AndSaysWhenNoOneAnswers)
{
    PrivateBusConnection client(PrivateDesktop::shared().busAddress(), QStringLiteral("files client"));
    FreedesktopFileManager files(client.connection());
    {
        // This part has to run before the service below is registered: the call needs to find no
        // owner for the name.
        Answer nobody;
        files.showItem("/tmp/Snow card for Bo.png", nobody.done());
        ASSERT_TRUE(nobody.arrived());
        EXPECT_FALSE(*nobody.value);
    }

    StandInService service(PrivateDesktop::shared().busAddress(),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"));
    ASSERT_TRUE(service.isRegistered());
    // ShowItems returns nothing, so an empty list is the complete reply.
    service.answerWith(QStringLiteral("ShowItems"), [](const QVariantList&) { return QVariantList {}; });
    Answer shown;
    files.showItem("/tmp/Snow card for Bo.png", shown.done());
    ASSERT_TRUE(shown.arrived());
    EXPECT_TRUE(*shown.value);
    const QList<QVariantList> calls = service.callsOf(QStringLiteral("ShowItems"));
    // Both sizes are asserted first, because front() and the indexes below need the elements to
    // exist.
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(calls.front().size(), 2);
    // The path goes out as a list of one file URI, with each space written as %20.
    EXPECT_EQ(calls.front()[0].toStringList(),
        QStringList { QStringLiteral("file:///tmp/Snow%20card%20for%20Bo.png") });
    // The second argument is the startup ID, left empty.
    EXPECT_EQ(calls.front()[1].toString(), QString());

    Answer relative;
    files.showItem("card.png", relative.done());
    ASSERT_TRUE(relative.arrived());
    EXPECT_FALSE(*relative.value) << "only absolute paths are shown";
    // Still the one call from before: the relative path was refused without asking the service.
    EXPECT_EQ(service.callsOf(QStringLiteral("ShowItems")).size(), 1);
}

TEST(FreedesktopMail, WithoutAPortalTheRouteSaysSoForTheNextToTry)
{
    PrivateBusConnection client(PrivateDesktop::shared().busAddress(), QStringLiteral("mail client"));
    FreedesktopMail mail(client.connection());
    Answer portal;
    mail.compose(
        MailRoute::portal, { { "ana@example.com" }, "A snow card for you ❄", "Hi,", "" }, portal.done());
    ASSERT_TRUE(portal.arrived());
    EXPECT_FALSE(*portal.value);
}

TEST(FreedesktopMail, XdgEmailGetsOptionsFirstAndTheRecipientsAsOneMailtoLink)
{
    const struct {
        MailDraft draft;
        QStringList arguments;
    } cases[] = {
        { { { "ana@example.com", "-bo@example.org" }, "Hi ❄", "--body", "/run/card.png" },
            { QStringLiteral("--utf8"), QStringLiteral("--attach"), QStringLiteral("/run/card.png"),
                QStringLiteral("--subject"), QStringLiteral("Hi ❄"), QStringLiteral("--body"),
                QStringLiteral("--body"), QStringLiteral("mailto:ana@example.com,-bo@example.org") } },
        { { {}, "S", "B", "" },
            { QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("S"),
                QStringLiteral("--body"), QStringLiteral("B") } },
        { { { "a&b?c@example.com" }, "S", "B", "" },
            { QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("S"),
                QStringLiteral("--body"), QStringLiteral("B"),
                QStringLiteral("mailto:a%26b%3Fc@example.com") } },
    };
    // The comparison is of whole lists, so order counts. The subject and the number of recipients
    // tell which case failed.
    for (const auto& each : cases)
        EXPECT_EQ(FreedesktopMail::mailCommandArguments(each.draft), each.arguments)
            << each.draft.subject << " " << each.draft.recipients.size();
}

} // namespace kelvara::platform
