// create_bench [PRESSES]: how long a press of "Crear" holds the real dialog,
// against a floor program that does only the platform's part of the same
// work (create_floor.cpp beside it), clicked and timed the same way in the
// same run, interleaved. Run under Wine. Prints, never judges: these
// machines are too noisy to judge a ratio by. Exit code 1 when the run
// itself failed (a program that did not start, a press that did not
// return, a picture that is not the band table's).
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/band_table.h"
#include "tests/e2e/dialog_actions.h"
#include "tests/e2e/program_driver.h"
#include "tests/support/expected_picture.h"
#include "tests/support/shell_recorder/shell_association.h"
#include "tests/support/test_files.h"

namespace {

using e2e::Program;
using testing_support::ShellAssociation;
using testing_support::TempDir;

constexpr int kDefaultPresses = 100;
constexpr int kFloorButton = 1;
constexpr int kSevenColoursItem = 5;

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t half = times.size() / 2;
  return times.size() % 2 ? times[half] : (times[half - 1] + times[half]) / 2;
}

// What the shell of this prefix would run to open `file` (which must exist);
// "" when nothing is registered for its type.
std::wstring HandlerOf(const std::filesystem::path& file) {
  wchar_t found[MAX_PATH] = {};
  const auto code = reinterpret_cast<INT_PTR>(::FindExecutableW(file.c_str(), nullptr, found));
  return code > 32 ? std::wstring(found) : std::wstring();
}

// The shell's answer is shared by both sides and can hide what the program
// adds, so the press is timed in both states of the prefix a user may have.
struct ShellCase {
  const char* statement;
  const char* key;  // of the log file
  bool viewer;
};
constexpr ShellCase kShellCases[] = {
    {"a viewer registered and launched", "viewer", true},
    {"no handler for .bmp", "no_handler", false},
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "create_bench: %s\n", what.c_str());
  return 1;
}

// Clicks "Crear" and the floor's button in turn, `presses` times each; ""
// or what went wrong.
std::string TimePresses(const Program& program, const Program& floor, int presses,
                        std::vector<double>* creates, std::vector<double>* floors) {
  for (int press = 0; press < presses; ++press) {
    double ms = 0;
    if (!program.PressCreate(&ms)) return "press " + std::to_string(press) + " did not return";
    creates->push_back(ms);
    if (!floor.Send(floor.Control(kFloorButton), BM_CLICK, 0, 0, nullptr, &ms))
      return "the floor's round " + std::to_string(press) + " did not return";
    floors->push_back(ms);
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultPresses;
  TempDir programFolder, floorFolder, logs;
  Program program(testing_support::WindowsPathOfHostFile(BANDAS_EXE), programFolder.path());
  if (!program.failure().empty()) return Fail("the program: " + program.failure());
  Program floor(testing_support::WindowsPathOfHostFile(BANDAS_CREATE_FLOOR), floorFolder.path(),
                L"bandas create floor");
  if (!floor.failure().empty()) return Fail("the floor: " + floor.failure());
  if (!e2e::ChooseItem(program, e2e::kCountList, kSevenColoursItem))
    return Fail("\"7 colores\" could not be chosen");
  const std::filesystem::path anyPicture = logs / "any.bmp";
  testing_support::WriteBytes(anyPicture, {});

  for (const ShellCase& shell : kShellCases) {
    std::optional<ShellAssociation> viewer;
    if (shell.viewer) {
      // A viewer that read each picture would hold it open while the next
      // press replaces it, and its reading would weigh on the times.
      viewer.emplace(logs / (std::string(shell.key) + ".log"),
                     ShellAssociation::Records::kPathsOnly);
      if (!viewer->failure().empty()) return Fail("no viewer registered: " + viewer->failure());
    } else if (!HandlerOf(anyPicture).empty()) {
      // The prefix is made without one, and every test that registers one
      // holds the prefix's lock and puts the registry back.
      return Fail("this prefix opens .bmp files with " +
                  std::filesystem::path(HandlerOf(anyPicture)).string());
    }
    std::vector<double> creates, floors;
    const std::string failure = TimePresses(program, floor, presses, &creates, &floors);
    if (!failure.empty()) return Fail(std::string(shell.statement) + ": " + failure);
    const double create = Median(creates), platform = Median(floors);
    std::printf("Crear / floor, %s: %.2f (median ours %.2f ms, floor %.2f ms, %d presses)\n",
                shell.statement, create / platform, create, platform, presses);
    if (viewer && viewer->WaitForLaunches(2 * presses, std::chrono::seconds(60)).size() !=
                      2u * static_cast<std::size_t>(presses))
      return Fail(std::string(shell.statement) + ": the viewer was not launched on every press");
  }
  if (program.PictureBytes() !=
      testing_support::ExpectedBmpFile(testing_support::UniformTable(0x00808080, 5), 7))
    return Fail("prueba.bmp is not the picture of seven grey bands of 5 px");
  return 0;
}
