// Real implementations on X11 and freedesktop services.
namespace kelvara::platform::x11 {
int layerVersion() { return 1; }
} // namespace kelvara::platform::x11
