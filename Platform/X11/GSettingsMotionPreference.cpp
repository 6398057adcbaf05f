// GLib first: its headers use the word "signals", which Qt's headers define as a macro.
#include <gio/gio.h>

#include "Platform/X11/GSettingsMotionPreference.hpp"

namespace kelvara::platform {

namespace {
constexpr const char* schemaID = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";
} // namespace

// Owns the settings object and the handler on it. The handler carries a raw pointer to the
// preference, so it is disconnected before the reference is dropped, as the settings object may
// outlive that reference.
struct GSettingsMotionPreference::Connection {
    GSettings* settings = nullptr;
    gulong handler = 0;
    ~Connection()
    {
        if (settings == nullptr)
            return;
        if (handler != 0)
            g_signal_handler_disconnect(settings, handler);
        g_object_unref(settings);
    }
};

GSettingsMotionPreference::GSettingsMotionPreference()
    : connection_(std::make_unique<Connection>())
{
    // g_settings_new aborts on an unknown schema, so look it and its key up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr)
        return;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaID, TRUE);
    if (schema == nullptr)
        return;
    // The lookup handed us a reference; releasing it before hasKey is tested covers both outcomes.
    const bool hasKey = g_settings_schema_has_key(schema, animationsKey);
    g_settings_schema_unref(schema);
    // Each early return leaves settings null, so isAvailable() is false and reduce_ keeps its
    // initial false.
    if (!hasKey)
        return;

    connection_->settings = g_settings_new(schemaID);
    reread();
    // The plus turns the lambda into the plain function pointer GLib needs. The value is reread
    // before the watchers run, so reduceMotion() already gives them the new answer.
    auto onChanged = +[](GSettings*, gchar*, gpointer self) {
        auto* preference = static_cast<GSettingsMotionPreference*>(self);
        preference->reread();
        preference->watchers_.notify();
    };
    connection_->handler
        = g_signal_connect(connection_->settings, "changed::enable-animations", G_CALLBACK(onChanged), this);
}

GSettingsMotionPreference::~GSettingsMotionPreference() = default;

Watchers::ID GSettingsMotionPreference::watch(std::function<void()> changed)
{
    return watchers_.add(std::move(changed));
}

void GSettingsMotionPreference::unwatch(Watchers::ID watcher)
{
    watchers_.remove(watcher);
}

bool GSettingsMotionPreference::isAvailable() const
{
    return connection_->settings != nullptr;
}

void GSettingsMotionPreference::reread()
{
    // The key says animations are on while reduce_ says they are unwanted, hence the inversion.
    // Needs settings to be non-null.
    reduce_ = g_settings_get_boolean(connection_->settings, animationsKey) == FALSE;
}

} // namespace kelvara::platform
