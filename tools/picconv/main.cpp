// picconv: converts PNG pictures for the demo game's data and the tests.
//   picconv jpeg IN.png OUT.jpg [--quality N]      baseline JPEG (default quality 90)
//   picconv tiff IN.png OUT.tif [--alpha]           uncompressed RGB, or RGBA
//   picconv bmp IN.png OUT.bmp [--32]               24-bit, or 32-bit with alpha
//   picconv hbm IN.png OUT.hbm [--zlib] [--bottom-up]
//   picconv scale IN.png OUT.png WIDTH HEIGHT
//   picconv dither IN.png OUT.png                  5 bits a channel, ordered dither (before JPEG)
//   picconv thumbs OUT.png --size WxH --lit-x X --step S --locked LOCKED.png IN.png...
//       one row per input picture, scaled: the normal look at x = 0, the lit look (brighter, framed)
//       at x = X, row n at y = n x S; after the last row the locked look.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "picture_io.h"

namespace {

namespace Cli = ToolCommandLine;
using PicConv::Picture;

const Cli::Tool kTool = {
    "picconv",
    "usage: picconv jpeg IN.png OUT.jpg [--quality N]\n"
    "       picconv tiff IN.png OUT.tif [--alpha]\n"
    "       picconv bmp IN.png OUT.bmp [--32]\n"
    "       picconv hbm IN.png OUT.hbm [--zlib] [--bottom-up]\n"
    "       picconv scale IN.png OUT.png WIDTH HEIGHT\n"
    "       picconv dither IN.png OUT.png\n"
    "       picconv thumbs OUT.png --size WxH --lit-x X --step S --locked LOCKED.png IN.png...\n"};

using PicConv::kMaxSide;

int Fail(const std::string& message) { return Cli::Fail(kTool, message); }

// The lit look of a thumbnail: a little brighter, with a light frame.
Picture LitLook(const Picture& normal) {
  Picture lit = normal;
  for (int y = 0; y < lit.height; ++y) {
    for (int x = 0; x < lit.width; ++x) {
      uint8_t* p = lit.At(x, y);
      const bool frame = x < 3 || y < 3 || x >= lit.width - 3 || y >= lit.height - 3;
      for (int c = 0; c < 3; ++c) {
        p[c] = frame ? static_cast<uint8_t>(c == 2 ? 200 : 255) : static_cast<uint8_t>(std::min(255, p[c] * 5 / 4 + 12));
      }
      if (frame) p[3] = 255;
    }
  }
  return lit;
}

int Thumbs(const std::vector<std::string>& args) {
  const Cli::Arguments arguments(args, {{"--size", true}, {"--lit-x", true}, {"--step", true}, {"--locked", true}});
  const std::vector<std::string>& operands = arguments.Operands("thumbs", "OUT.png IN.png...", 1, true);
  const std::string& size = arguments.Required("thumbs", "--size");
  const size_t x = size.find('x');
  if (x == std::string::npos) throw Cli::UsageError{"--size must be WIDTHxHEIGHT, not '" + size + "'"};
  const int width = Cli::ParseInteger("the width of --size", size.substr(0, x), 1, kMaxSide);
  const int height = Cli::ParseInteger("the height of --size", size.substr(x + 1), 1, kMaxSide);
  // The lit look stands right of the normal one, and each row below the last.
  const int lit_x = Cli::ParseInteger("--lit-x", arguments.Required("thumbs", "--lit-x"), width, kMaxSide);
  const int step = Cli::ParseInteger("--step", arguments.Required("thumbs", "--step"), height, kMaxSide);
  const std::string& locked = arguments.Required("thumbs", "--locked");
  const std::string& out = operands[0];
  const std::vector<std::string> inputs(operands.begin() + 1, operands.end());
  const int rows = static_cast<int>(inputs.size()) + 1;
  Picture strip(lit_x + width, (rows - 1) * step + height);
  std::string error;
  for (size_t n = 0; n < inputs.size(); ++n) {
    Picture source;
    if (!PicConv::ReadPng(inputs[n], &source, &error)) return Fail(error);
    Picture normal = PicConv::Scale(source, width, height);
    PicConv::Paste(&strip, normal, 0, static_cast<int>(n) * step);
    PicConv::Paste(&strip, LitLook(normal), lit_x, static_cast<int>(n) * step);
  }
  Picture lock;
  if (!PicConv::ReadPng(locked, &lock, &error)) return Fail(error);
  PicConv::Paste(&strip, PicConv::Scale(lock, width, height), 0, (rows - 1) * step);
  return PicConv::WritePng(out, strip, &error) ? Cli::kExitOk : Fail(error);
}

// The commands that convert one picture: their options, and their operands as the usage names them.
struct Conversion {
  std::string_view name;
  std::vector<Cli::Option> options;
  std::string_view operands;
  size_t count;
};

const Conversion kConversions[] = {
    {"jpeg", {{"--quality", true}}, "IN.png OUT.jpg", 2},
    {"tiff", {{"--alpha"}}, "IN.png OUT.tif", 2},
    {"bmp", {{"--32"}}, "IN.png OUT.bmp", 2},
    {"hbm", {{"--zlib"}, {"--bottom-up"}}, "IN.png OUT.hbm", 2},
    {"scale", {}, "IN.png OUT.png WIDTH HEIGHT", 4},
    {"dither", {}, "IN.png OUT.png", 2},
};

int Convert(const std::string& command, const std::vector<std::string>& args) {
  const auto conversion = std::find_if(std::begin(kConversions), std::end(kConversions),
                                       [&](const Conversion& c) { return c.name == command; });
  if (conversion == std::end(kConversions)) Cli::UnknownCommand(command);
  const Cli::Arguments arguments(args, conversion->options);
  const std::vector<std::string>& operands = arguments.Operands(command, conversion->operands, conversion->count);
  // The values are checked before any file is read.
  const int quality = arguments.Integer("--quality", 90, 1, 100);
  const bool scale = command == "scale";
  const int width = scale ? Cli::ParseInteger("WIDTH", operands[2], 1, kMaxSide) : 0;
  const int height = scale ? Cli::ParseInteger("HEIGHT", operands[3], 1, kMaxSide) : 0;

  Picture picture;
  std::string error;
  if (!PicConv::ReadPng(operands[0], &picture, &error)) return Fail(error);
  const std::string& out = operands[1];
  bool ok = false;
  if (command == "jpeg") {
    ok = PicConv::WriteJpeg(out, picture, quality, &error);
  } else if (command == "tiff") {
    ok = PicConv::WriteTiff(out, picture, arguments.Has("--alpha"), &error);
  } else if (command == "bmp") {
    ok = PicConv::WriteBmp(out, picture, arguments.Has("--32") ? 32 : 24, &error);
  } else if (command == "hbm") {
    ok = PicConv::WriteHbm(out, picture, arguments.Has("--zlib"), arguments.Has("--bottom-up"), &error);
  } else if (scale) {
    ok = PicConv::WritePng(out, PicConv::Scale(picture, width, height), &error);
  } else {
    ok = PicConv::WritePng(out, PicConv::Dither555(picture), &error);
  }
  return ok ? Cli::kExitOk : Fail(error);
}

}  // namespace

int main(int argc, char** argv) {
  return Cli::Run(kTool, argc, argv, [](const std::vector<std::string>& args) {
    const Cli::Command command = Cli::SplitCommand(args);
    return command.name == "thumbs" ? Thumbs(command.args) : Convert(command.name, command.args);
  });
}
