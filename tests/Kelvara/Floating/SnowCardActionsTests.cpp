// The card panel's Show in folder and Email for a still card, on fakes: where the file goes and who is
// asked to show or send it, each fallback in turn, and the presses that are refused.
#include "tests/Kelvara/Floating/SnowCardActionsFixture.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QWidget>

namespace kelvara::app::testing {
namespace {

TEST_F(SnowCardActionsTest, ShowInFolderShowsTheCardsPictureAndFallsBackToTheFolderThenABeep)
{
    const struct {
        bool showsItems;
        bool opensFolders;
        std::size_t foldersOpened;
        int beeps;
    } cases[] = {
        { true, true, 0, 0 },
        { false, true, 1, 0 }, // no file manager answers: the folder opens
        { false, false, 1, 1 },
    };
    show();
    for (const auto& each : cases) {
        files.shownItems.clear();
        files.openedFolders.clear();
        files.showsItems = each.showsItems;
        files.opensFolders = each.opensFolders;
        beeps = 0;
        model().share();
        ASSERT_EQ(files.shownItems.size(), 1u);
        const QString shown = QString::fromStdString(files.shownItems.front());
        EXPECT_TRUE(insideCardFolder(shown)) << shown.toStdString();
        EXPECT_EQ(QFileInfo(shown).fileName(), QStringLiteral("Snow card for Bo.png"));
        EXPECT_EQ(QImage(shown, "PNG").size(), QSize(1080, 1080));
        EXPECT_EQ(files.openedFolders.size(), each.foldersOpened);
        if (each.foldersOpened > 0) {
            EXPECT_EQ(QString::fromStdString(files.openedFolders.front()), QFileInfo(shown).absolutePath());
        }
        EXPECT_EQ(beeps, each.beeps);
        EXPECT_EQ(keptAbove(), each.beeps > 0) << "the file manager comes above the card";
        EXPECT_FALSE(model().status().has_value()) << "failures beep without a message";
    }
}

TEST_F(SnowCardActionsTest, EmailTriesThePortalThenXdgEmailThenAMailLinkWithTheCardCopied)
{
    using platform::MailRoute;
    const struct {
        bool portal;
        bool command;
        bool link;
        std::size_t composes;
        std::size_t links;
        const char* status;
        int beeps;
    } cases[] = {
        { true, true, true, 1, 0, "Your email is ready in your mail app. Press Send.", 0 },
        { false, true, true, 2, 0, "Your email is ready in your mail app. Press Send.", 0 },
        { false, false, true, 2, 1, "Card copied. Paste it into the email (Ctrl+V), then Send.", 0 },
        { false, false, false, 2, 1, "No mail app opened. The card is copied: paste it anywhere.", 1 },
    };
    show();
    model().setEmailTo(QStringLiteral("ana@example.com; Bo@Example.org"));
    model().setFrom(QStringLiteral("Cy"));
    for (const auto& each : cases) {
        mail = {};
        mail.opens = { { MailRoute::portal, each.portal }, { MailRoute::mailCommand, each.command } };
        mail.linkOpens = each.link;
        QGuiApplication::clipboard()->clear();
        beeps = 0;
        now = now.addSecs(10);
        model().email();

        ASSERT_EQ(mail.composed.size(), each.composes);
        EXPECT_EQ(mail.composed.front().route, MailRoute::portal);
        if (each.composes > 1) {
            EXPECT_EQ(mail.composed[1].route, MailRoute::mailCommand);
        }
        const platform::MailDraft& draft = mail.composed.front().draft;
        EXPECT_EQ(draft.recipients, (std::vector<std::string> { "ana@example.com", "Bo@Example.org" }));
        EXPECT_EQ(draft.subject, "A snow card from Cy ❄");
        EXPECT_EQ(
            draft.body, "Hi Bo,\n\nI made you a snow card. Hope it brings a little snow your way!\n\nCy");
        const QString attachment = QString::fromStdString(draft.attachment);
        EXPECT_TRUE(insideCardFolder(attachment));
        EXPECT_FALSE(QImage(attachment, "PNG").isNull());
        ASSERT_EQ(mail.links.size(), each.links);
        if (each.links > 0) {
            EXPECT_TRUE(mail.links.front().starts_with("mailto:ana@example.com,Bo@Example.org?subject="));
            QImage pasted;
            EXPECT_TRUE(pasted.loadFromData(
                QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")), "PNG"));
        }
        EXPECT_EQ(model().status(), QString::fromUtf8(each.status));
        EXPECT_EQ(beeps, each.beeps);
        EXPECT_EQ(keptAbove(), each.beeps > 0);
    }
}

TEST_F(SnowCardActionsTest, EmailRefusesBadOrTooManyAddressesWithoutStartingTheGuard)
{
    QString eleven;
    for (int n = 1; n <= 11; ++n)
        eleven += QStringLiteral("friend%1@example.com, ").arg(n);
    const struct {
        QString field;
        QString status;
    } cases[] = {
        { QStringLiteral("ana@example.com, bob"), QStringLiteral("Please check this email address: bob") },
        { QStringLiteral("ana@example, ") + QString(50, u'x'),
            QStringLiteral("Please check this email address: ana@example") },
        { QString(50, u'y') + QStringLiteral("@nowhere"),
            QStringLiteral("Please check this email address: ") + QString(40, u'y') },
        { eleven, QStringLiteral("Up to 10 email addresses, please.") },
    };
    show();
    int expectedBeeps = 0;
    for (const auto& each : cases) {
        model().setEmailTo(each.field);
        model().email();
        EXPECT_EQ(beeps, ++expectedBeeps) << each.field.toStdString();
        EXPECT_EQ(model().status(), each.status);
        EXPECT_TRUE(mail.composed.empty());
        EXPECT_TRUE(keptAbove());
    }
    // A refused press leaves the next one free to go at once; an empty field mails without recipients.
    model().setEmailTo(QString());
    model().email();
    ASSERT_EQ(mail.composed.size(), 1u);
    EXPECT_TRUE(mail.composed.front().draft.recipients.empty());
}

TEST_F(SnowCardActionsTest, TwoEmailPressesWithinTwoSecondsSendOneMessage)
{
    show();
    mail.opens[platform::MailRoute::portal] = false;
    mail.opens[platform::MailRoute::mailCommand] = false;
    mail.linkOpens = false; // the guard holds also when the mail then fails
    model().email();
    now = now.addMSecs(1500);
    model().email();
    now = now.addMSecs(500);
    model().email();
    EXPECT_EQ(mail.composed.size(), 2u) << "portal and xdg-email, once";
    now = now.addMSecs(1);
    model().email();
    EXPECT_EQ(mail.composed.size(), 4u);
}

TEST_F(SnowCardActionsTest, AMailAnswerForAClosedCardIsDropped)
{
    show();
    mail.answerLater = true;
    model().email();
    ASSERT_TRUE(mail.pending);
    controller.close();
    std::exchange(mail.pending, nullptr)(false);
    EXPECT_EQ(mail.composed.size(), 1u) << "no further route for a card that is gone";
    EXPECT_TRUE(mail.links.empty());
    EXPECT_EQ(beeps, 0);
}

// The save dialog comes with the card brought forward; once it ends the window the user worked in gets
// the focus back, and only while the focus is still the card's.
TEST_F(SnowCardActionsTest, ASaveDialogBringsTheCardForwardAndGivesTheFocusBack)
{
    show();
    const std::uintptr_t card = controller.panel()->winId();
    controller.saveCard();
    ASSERT_TRUE(chosen);
    ASSERT_EQ(activated, std::vector<std::uintptr_t> { card });
    chosen(std::nullopt);
    EXPECT_EQ(activated, (std::vector<std::uintptr_t> { card, 0x4000001 }));

    // The user went on to a third window meanwhile: it keeps the focus.
    activated.clear();
    desktopActive = 0x4000001;
    controller.saveCard();
    desktopActive = 0x5000001;
    chosen(std::nullopt);
    EXPECT_EQ(activated, std::vector<std::uintptr_t> { card });

    // The dialog went and the window manager has given the focus to no window yet: it goes back.
    activated.clear();
    desktopActive = 0x4000001;
    controller.saveCard();
    desktopActive = std::nullopt;
    chosen(std::nullopt);
    EXPECT_EQ(activated, (std::vector<std::uintptr_t> { card, 0x4000001 }));

    // The window manager still names the dialog, whose window has gone: it goes back too.
    activated.clear();
    desktopActive = 0x4000001;
    controller.saveCard();
    std::uintptr_t dialogWindow = 0;
    {
        QWidget dialog;
        dialogWindow = dialog.winId();
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&dialog, &activation);
    }
    desktopActive = dialogWindow;
    chosen(std::nullopt);
    EXPECT_EQ(activated, (std::vector<std::uintptr_t> { card, 0x4000001 }));

    // The card had the focus already: nothing to give back, on the dialog's end or the card's close.
    activated.clear();
    desktopActive = card;
    controller.saveCard();
    chosen(std::nullopt);
    controller.close();
    EXPECT_EQ(activated, std::vector<std::uintptr_t> { card });
}

} // namespace
} // namespace kelvara::app::testing
