// The platform layer: one small interface per desktop fact. Implementations live in X11/, fakes in Fakes/.
namespace kelvara::platform {
int layerVersion() { return 1; }
} // namespace kelvara::platform
