// The game library's own translation unit, so the library builds while its folders are empty.
namespace game {
const char* LibraryName() { return "Arena Heroes game code"; }
}  // namespace game
