// The failures that running as root hides, provoked for real on a small file
// system that stops root too. tests/e2e/on-small-mount mounts it, puts the
// program there and runs these tests; they are not run on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/band_table.h"
#include "tests/app/long_paths.h"
#include "tests/e2e/program_driver.h"
#include "tests/support/expected_picture.h"
#include "tests/support/shell_recorder/shell_association.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using e2e::Program;
using testing_support::Bytes;
using testing_support::ShellAssociation;
using testing_support::TempDir;

constexpr std::uint64_t kPictureSize = 3'240'054;

class SmallMount : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* mount = std::getenv("BANDAS_SMALL_MOUNT");
    ASSERT_NE(mount, nullptr) << "run through tests/e2e/on-small-mount, which mounts the folder";
    folder_ = testing_support::WindowsPathOfHostFile(mount);
    ASSERT_EQ(shell_.failure(), "");
  }

  // The program already on the mount, started there.
  void Start() {
    program_ = std::make_unique<Program>(folder_ / "bandas.exe", folder_);
    ASSERT_EQ(program_->failure(), "");
  }

  void Close() {
    ::PostMessageW(program_->dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    DWORD exitCode = 12345;
    ASSERT_TRUE(program_->WaitForExit(10000, &exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
  }

  fs::path folder_;
  TempDir logs_;
  ShellAssociation shell_{logs_ / "launches.log"};
  std::unique_ptr<Program> program_;
};

// Nothing is deleted or written; the shell is asked to open the old picture.
TEST_F(SmallMount, AFolderThatCannotBeWrittenKeepsTheOldPicture) {
  const fs::path picture = folder_ / "prueba.bmp";
  const Bytes old = testing_support::ReadBytes(picture);
  ASSERT_FALSE(old.empty());
  ASSERT_NO_FATAL_FAILURE(Start());

  ASSERT_TRUE(program_->PressCreate());
  EXPECT_TRUE(program_->PictureBytes() == old) << "the old picture changed";
  EXPECT_EQ(testing_support::EntriesOf(folder_),
            (std::vector<std::wstring>{L"bandas.exe", L"prueba.bmp"}));
  EXPECT_EQ(shell_.WaitForLaunches(1),
            std::vector<std::wstring>{testing_support::Opened(picture, old)});
  ASSERT_TRUE(program_->Sync()) << "the dialog stopped answering";
  Close();
}

// A save that runs out of room part-way: the shell is still asked to open
// the path, the dialog goes on, and once there is room the next press writes
// the whole picture.
TEST_F(SmallMount, ASaveThatRunsOutOfRoomIsWholeOnceThereIsRoom) {
  const fs::path picture = folder_ / "prueba.bmp";
  ULARGE_INTEGER free{};
  ASSERT_TRUE(::GetDiskFreeSpaceExW(folder_.c_str(), &free, nullptr, nullptr));
  // A filler leaves room for about half the picture.
  const std::uint64_t leave = kPictureSize / 2;
  ASSERT_GT(free.QuadPart, leave + 65536) << "the mount is too small for the program and room";
  const fs::path filler = folder_ / "filler.bin";
  testing_support::WriteBytes(filler, Bytes(static_cast<std::size_t>(free.QuadPart - leave)));
  ASSERT_NO_FATAL_FAILURE(Start());

  ASSERT_TRUE(program_->PressCreate());
  const Bytes cut = program_->PictureBytes();
  const Bytes whole = testing_support::ExpectedStartingBmpFile();
  EXPECT_LT(cut.size(), whole.size()) << "the save did not run out of room";
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()))
      << "the file does not hold the picture's first " << cut.size() << " bytes";
  EXPECT_TRUE(program_->Sync()) << "the dialog stopped answering";
  // The shell is handed the cut file as it is, before the next press.
  const std::wstring handedCut = testing_support::Opened(picture, cut);
  EXPECT_EQ(shell_.WaitForLaunches(1), std::vector<std::wstring>{handedCut});

  ASSERT_TRUE(::DeleteFileW(filler.c_str()));
  ASSERT_TRUE(program_->PressCreate());
  EXPECT_TRUE(program_->PictureBytes() == whole) << "the second press did not write the picture";
  EXPECT_EQ(shell_.WaitForLaunches(2),
            (std::vector<std::wstring>{handedCut, testing_support::Opened(picture, whole)}));
  Close();
}

}  // namespace
