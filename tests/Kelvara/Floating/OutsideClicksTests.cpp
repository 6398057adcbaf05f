// Escape on a panel closes it, unless an input method is composing text there; keys elsewhere do not.
#include "Kelvara/Floating/OutsideClicks.hpp"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

TEST(OutsideClicksTest, EscapeClosesUnlessTheInputMethodIsComposing)
{
    QWidget panel;
    auto* field = new QLineEdit(&panel);
    new QVBoxLayout(&panel);
    panel.layout()->addWidget(field);
    QWidget elsewhere;
    int closes = 0;
    // No click monitor is given, so only the key path is tested.
    OutsideClicks closer(nullptr, panel, [&closes] { ++closes; });

    QTest::keyClick(&elsewhere, Qt::Key_Escape);
    // The close runs from the event loop, not inside the key press, so events must be processed
    // before counting.
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 0);

    // Preedit text without a commit leaves the field composing, and Escape then belongs to the
    // input method.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(field, &composing);
    EXPECT_TRUE(closer.composing());
    QTest::keyClick(field, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 0);

    // This event has no preedit text, which ends the composing.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(field, &committed);
    QTest::keyClick(field, Qt::Key_Escape);
    // A second Escape before the queued close has run must not add another.
    QTest::keyClick(field, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1) << "closes once, after the key";
}

} // namespace
} // namespace kelvara::app
