#pragma once

#include "Kelvara/State/Settings.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace kelvara::app::testing {

using platform::DefaultsValue;

// A settings store over in-memory defaults, restarted at will on the same defaults.
class SettingsFixture : public ::testing::Test {
protected:
    Settings& start(bool reduceMotion = false)
    {
        motion.reduce = reduceMotion;
        settings.reset();
        settings = std::make_unique<Settings>(defaults, motion);
        return *settings;
    }

    // A spy on the named setting's own changed signal.
    static std::unique_ptr<QSignalSpy> spyOn(const Settings& store, SettingKey key)
    {
        const QByteArray signature = QByteArray(SettingsKeys::name(key)) + "Changed()";
        const int index = store.metaObject()->indexOfSignal(signature.constData());
        EXPECT_GE(index, 0) << signature.constData();
        return std::make_unique<QSignalSpy>(&store, store.metaObject()->method(index));
    }

    platform::FakeDefaults defaults;
    platform::FakeMotionPreference motion;
    std::unique_ptr<Settings> settings;
};

} // namespace kelvara::app::testing
