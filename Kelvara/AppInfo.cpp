// The application's components live beside this file, one file per component.
namespace kelvara::app {
int appVersion() { return 1; }
} // namespace kelvara::app
