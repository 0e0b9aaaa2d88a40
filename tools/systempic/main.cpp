// systempic: writes the SVG drawing of the window-part picture "SYSTEM", every part placed by the
// layout header that the game cuts its sprites with.
//   systempic OUT.svg
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/output_file.h"
#include "script/text/system_picture_layout.h"

namespace {

namespace Cli = ToolCommandLine;
namespace Layout = TextScript::SystemPicture;

const Cli::Tool kTool = {"systempic", "usage: systempic OUT.svg\n"};

const char kFont[] = "IPAGothic, IPAPGothic, sans-serif";

// The window background: white (the window colour shows through a colour mask), shaped by alpha: a
// rounded panel with a bright rim and a body that is a little clearer towards the top.
void DrawWindowBackground(std::ostringstream& svg) {
  const Layout::Part& p = Layout::kWindowBackground;
  svg << "<linearGradient id='body' x1='0' y1='0' x2='0' y2='1'>"
         "<stop offset='0' stop-color='#fff' stop-opacity='0.78'/>"
         "<stop offset='1' stop-color='#fff' stop-opacity='0.95'/></linearGradient>\n";
  svg << "<rect x='" << p.x + 6 << "' y='" << p.y + 6 << "' width='" << p.width - 12 << "' height='"
      << p.height - 12 << "' rx='14' fill='url(#body)' stroke='#fff' stroke-width='4'/>\n";
}

// Choice frames: one dark, rounded frame per row, so that any cut after a whole row looks finished.
void DrawChoiceFrames(std::ostringstream& svg) {
  const Layout::Part& p = Layout::kChoiceFrames;
  svg << "<linearGradient id='choice' x1='0' y1='0' x2='0' y2='1'>"
         "<stop offset='0' stop-color='#24345e'/><stop offset='1' stop-color='#0e1733'/></linearGradient>\n";
  for (int row = 0; row < Layout::kChoiceRowCount; ++row) {
    const int y = p.y + row * Layout::kChoiceRowPitch;
    svg << "<rect x='" << p.x + 1.5 << "' y='" << y + 1.5 << "' width='" << p.width - 3 << "' height='"
        << Layout::kChoiceRowHeight - 3 << "' rx='10' fill='url(#choice)' stroke='#b9d3ff' stroke-width='2'/>\n";
  }
}

void DrawScrollParts(std::ostringstream& svg) {
  const Layout::Part& f = Layout::kBacklogScrollFrame;
  // The track, with the up button in its top 20 pixels and the down button in its bottom 20.
  svg << "<rect x='" << f.x + 6 << "' y='" << f.y + 22 << "' width='" << f.width - 12 << "' height='"
      << f.height - 44 << "' rx='6' fill='#0e1733' fill-opacity='0.7' stroke='#b9d3ff' stroke-width='1.5'/>\n";
  const double cx = f.x + f.width / 2.0;
  svg << "<path d='M" << cx << ' ' << f.y + 3 << " L" << f.x + 26 << ' ' << f.y + 17 << " L" << f.x + 6 << ' '
      << f.y + 17 << " Z' fill='#dfe9ff'/>\n";
  svg << "<path d='M" << cx << ' ' << f.Bottom() - 3 << " L" << f.x + 26 << ' ' << f.Bottom() - 17 << " L"
      << f.x + 6 << ' ' << f.Bottom() - 17 << " Z' fill='#dfe9ff'/>\n";
  const Layout::Part& t = Layout::kBacklogScrollThumb;
  svg << "<rect x='" << t.x + 2 << "' y='" << t.y + 1 << "' width='" << t.width - 4 << "' height='"
      << t.height - 2 << "' rx='5' fill='#dfe9ff' stroke='#6f8fd0' stroke-width='1.5'/>\n";
}

// A small down arrow in a 24 x 24 cell, lifted by `lift` pixels.
void DrawArrow(std::ostringstream& svg, int x, int y, int lift, const char* colour) {
  svg << "<path d='M" << x + 5 << ' ' << y + 8 - lift << " L" << x + 19 << ' ' << y + 8 - lift << " L" << x + 12
      << ' ' << y + 19 - lift << " Z' fill='" << colour << "' stroke='#24345e' stroke-width='1.5'"
      << " stroke-linejoin='round'/>\n";
}

void DrawPageCursor(std::ostringstream& svg) {
  const Layout::Part& c = Layout::kPageCursor;
  DrawArrow(svg, c.x, c.y, 0, "#fff6c8");
}

void DrawWaitIcon(std::ostringstream& svg) {
  const int lifts[Layout::WaitIcon::kFrameCount] = {0, 2, 3, 2};
  for (const auto& frames : Layout::WaitIcon::kFrames) {
    for (size_t i = 0; i < frames.size(); ++i) {
      DrawArrow(svg, frames[i].x, frames[i].y, lifts[i], "#fff6c8");
    }
  }
}

// The number of characters of UTF-8 text: its bytes that are no continuation bytes.
int CharacterCount(std::string_view text) {
  int count = 0;
  for (char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

void DrawMenuButtons(std::ostringstream& svg) {
  // Backlog, skip, automatic advance, save, load: the names the guide gives them.
  const char* labels[Layout::MenuButton::kCount] = {"履歴", "スキップ", "自動", "保存", "読込"};
  for (size_t i = 0; i < std::size(labels); ++i) {
    const Layout::Part& b = Layout::MenuButton::kLooks[i];
    svg << "<rect x='" << b.x + 2 << "' y='" << b.y + 2 << "' width='" << b.width - 4 << "' height='"
        << b.height - 4 << "' rx='9' fill='#0e1733' fill-opacity='0.85' stroke='#dfe9ff' stroke-width='1.5'/>\n";
    // A label fits inside the frame: 13 pixels a character, smaller for a longer name.
    const int size = std::min(13, (b.width - 8) / CharacterCount(labels[i]));
    svg << "<text x='" << b.x + b.width / 2 << "' y='" << b.y + 17 << "' font-family='" << kFont << "' font-size='"
        << size << "' fill='#fff' text-anchor='middle'>" << labels[i] << "</text>\n";
  }
}

// The whole drawing as SVG text.
std::string DrawSystemPicture() {
  std::ostringstream svg;
  svg << "<?xml version='1.0' encoding='UTF-8'?>\n"
      << "<svg xmlns='http://www.w3.org/2000/svg' width='" << Layout::kWidth << "' height='" << Layout::kHeight
      << "' viewBox='0 0 " << Layout::kWidth << ' ' << Layout::kHeight << "'>\n<defs/>\n";
  DrawWindowBackground(svg);
  DrawChoiceFrames(svg);
  DrawScrollParts(svg);
  DrawPageCursor(svg);
  DrawWaitIcon(svg);
  DrawMenuButtons(svg);
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace

int main(int argc, char** argv) {
  return Cli::Run(kTool, argc, argv, [](const std::vector<std::string>& args) {
    const std::string path = Cli::Arguments(args, {}).Operands("", "OUT.svg", 1)[0];
    std::string error;
    return ToolOutput::WriteFile(path, DrawSystemPicture(), &error) ? Cli::kExitOk : Cli::Fail(kTool, error);
  });
}
