// The game library's own translation unit: the name the app prints in its summary line.
namespace game {
const char* LibraryName() { return "Arena Heroes game code"; }
}  // namespace game
