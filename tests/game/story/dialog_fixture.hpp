#pragma once
// The scene files the dialog layer and the tutorial pages read, small but with the node names
// the code looks up, written into a test's own asset root.

#include <cstdint>
#include <string>

namespace quibo::testing {

// An uncompressed picture of the given size, so sprites in a test get their real size.
inline std::string bmpOfSize(int width, int height) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int pixels = rowBytes * height;
    std::string bmp(54, '\0');
    const auto put = [&bmp](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bmp[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFU);
        }
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, static_cast<std::uint32_t>(54 + pixels));
    put(10, 54);
    put(14, 40);
    put(18, static_cast<std::uint32_t>(width));
    put(22, static_cast<std::uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put(34, static_cast<std::uint32_t>(pixels));
    bmp.append(static_cast<std::size_t>(pixels), static_cast<char>(0xF0));
    return bmp;
}

// Calls `write(name, bytes)` for every file the dialog balloon and the tutorial
// character need.
template <class Write>
void writeDialogScenes(const Write& write) {
    write("images/worldmap/dialog/balloon_test.bmp", bmpOfSize(1000, 400));
    write("images/worldmap/dialog/dialogballoon_0.csb", R"({"version": 1, "root": {
        "name": "dialogballoon_0", "children": [
          {"type": "sprite", "name": "spriteTextBalloon",
           "picture": "images/worldmap/dialog/balloon_test.bmp",
           "anchor": [0.5, 0], "children": [
             {"type": "text", "name": "textName", "text": "name", "fontSize": 30,
              "position": [800, 360]},
             {"type": "text", "name": "textText", "text": "line", "fontSize": 30,
              "position": [500, 200]}]},
          {"type": "node", "name": "nodeCharacterPosition", "position": [0, 380]}]},
        "timeline": {"duration": 60, "tracks": [
          {"node": "spriteTextBalloon", "property": "scale",
           "frames": [{"frame": 0, "value": 1.0}, {"frame": 60, "value": 1.0}]}]}})");
    write("images/worldmap/dialog/hangreen/tutorial.csb", R"({"version": 1, "root": {
        "name": "tutorial", "children": [
          {"type": "node", "name": "body", "position": [-200, 0], "children": [
            {"type": "node", "name": "face", "children": [
              {"type": "node", "name": "lip"}]}]}]},
        "timeline": {"duration": 30, "tracks": [
          {"node": "body", "property": "position",
           "frames": [{"frame": 0, "value": [-200, 0]}, {"frame": 30, "value": [-200, 10]}]}]}})");
}

}  // namespace quibo::testing
