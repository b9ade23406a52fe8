// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/command_line.h"

#include <functional>

#include "common/job_settings.h"
#include "job_test.h"

namespace tarn::testing {
namespace {

class CommandLineTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    world().files["a.txt"] = "text\r\n";
    world().files["b.txt"] = "";
  }
  // Parses the arguments alone; the exit status when the job ended there.
  static int parse(const std::vector<std::string>& arguments) {
    world().arguments = arguments;
    try {
      parseCommandLine();
    } catch (const fake::ProgramExit& exit) {
      return exit.status;
    }
    return -1;
  }
};

struct Rejection {
  std::vector<std::string> arguments;
  std::string errorLine;
};

TEST_F(CommandLineTest, BadOptionsShowTheirLineAndTheUsageAndTouchNoPrinter) {
  const std::vector<Rejection> cases = {
      {{"a.txt", "-b"}, "Illegal value -b"},
      {{"a.txt", "-b0"}, "Illegal value -b0"},
      {{"a.txt", "-b201"}, "Illegal value -b201"},
      {{"a.txt", "-b5x"}, "Illegal value -b5x"},
      {{"a.txt", "-b5.0"}, "Illegal value -b5.0"},
      {{"a.txt", "-b65586"}, "Illegal value -b65586"},
      {{"a.txt", "-b$"}, "Illegal value -b$"},
      {{"a.txt", "-b 5"}, "Illegal value -b 5"},
      {{"a.txt", "-b$1G"}, "Illegal value -b$1G"},
      {{"a.txt", "-b99999999999999999999"}, "Illegal value -b99999999999999999999"},
      {{"a.txt", "-fe"}, "Illegal option -fe"},
      {{"a.txt", "-f"}, "Illegal option -f"},
      {{"a.txt", "-o"}, "Illegal option -o"},
      {{"a.txt", "-ox"}, "Illegal option -ox"},
      {{"a.txt", "-i-1"}, "Illegal value -i-1"},
      {{"a.txt", "-i1,5"}, "Illegal value -i1,5"},
      {{"a.txt", "-i"}, "Illegal value -i"},
      {{"a.txt", "-i1e64"}, "Illegal value -i1e64"},
      {{"a.txt", "-i1e"}, "Illegal value -i1e"},
      {{"a.txt", "-i1..5"}, "Illegal value -i1..5"},
      {{"a.txt", "-i-0.001"}, "Illegal value -i-0.001"},
      {{"a.txt", "-"}, "Illegal option -"},
      {{"a.txt", "-x5"}, "Illegal option -x5"},
      {{"a.txt", "-t5"}, "Option -t5 is not yet implemented"},
      {{"a.txt", "-R"}, "Option -R is not yet implemented"},
      {{"a.txt", "-m0"}, "Illegal value -m0"},
      {{"a.txt", "-m17"}, "Illegal value -m17"},
      {{"a.txt", "-p0"}, "Illegal value -p0"},
      {{"a.txt", "-p17"}, "Illegal value -p17"},
      {{"a.txt", "-l1000"}, "Illegal value -l1000"},
      {{"a.txt", "-l-1"}, "Illegal value -l-1"},
      {{"a.txt", "-n0"}, "Illegal value -n0"},
      {{"a.txt", "-n32768"}, "Illegal value -n32768"},
      // The first bad option ends the job; later arguments are never examined.
      {{"-x", "-b0", "missing.txt"}, "Illegal option -x"},
      {{"-m2", "-p3", "-fz"}, "Illegal option -fz"},
      // Without a file the usage text follows too.
      {{"-b5"}, "No file specified"},
      {{"-m2", "-p1"}, "No file specified"},
      // An advance of more than 32767 dots cannot be sent: 700 x 50 is 35000.
      {{"a.txt", "-i700"}, "Illegal value -i700"},
      {{"a.txt", "-i$2bC"}, "Illegal value -i$2bC"},
  };
  for (const Rejection& rejection : cases) {
    SCOPED_TRACE(rejection.errorLine);
    fake::reset();
    world().files["a.txt"] = "text\r\n";
    EXPECT_EQ(run(rejection.arguments), 0);
    EXPECT_EQ(fake::consoleText(), rejected(rejection.errorLine));
    EXPECT_EQ(world().printer, "");
    EXPECT_EQ(world().finishCalls, 1);  // finishing a printer never opened does nothing
  }
}

TEST_F(CommandLineTest, ErrorColoursFollowTheUsageText) {
  run({"a.txt", "-b0"});
  EXPECT_EQ(fake::colouredConsole(),
            "{3}" + bannerText + "{12}Illegal value -b0\n{10}" + usageText + "   Job terminated.{7} \n\n");
}

TEST_F(CommandLineTest, NoArgumentsShowTheUsageOnly) {
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(fake::colouredConsole(), "{3}" + bannerText + "{10}" + usageText + "{7} \n");
}

TEST_F(CommandLineTest, HelpAndVersionEndTheRunInOrder) {
  struct LongOptionCase {
    std::vector<std::string> arguments;
    std::string console;
    std::string standardOutput;  // the answer, read on standard output
  };
  // The banner is start-up output and stays on the console; the answer and
  // the line that ends the run go to standard output.
  const std::string banner = "{3}" + bannerText;
  const std::string help = std::string(usageText) + " \n";
  const LongOptionCase cases[] = {
      {{"--help"}, banner, help},
      {{"--HELP"}, banner, help},
      {{"a.txt", "--help", "-x"}, banner, help},  // acts where it stands; what follows is not examined
      {{"--version"}, banner, " Version 1.7\n \n"},
      {{"-x", "--help"},
       "{3}" + bannerText + "{12}Illegal option -x\n{10}" + usageText + "   Job terminated.{7} \n\n",
       ""},
      {{"--helpme"},
       "{3}" + bannerText + "{12}Illegal option --helpme\n{10}" + usageText + "   Job terminated.{7} \n\n",
       ""},
      {{"--"},
       "{3}" + bannerText + "{12}Illegal option --\n{10}" + usageText + "   Job terminated.{7} \n\n",
       ""},
  };
  for (const LongOptionCase& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    fake::reset();
    world().files["a.txt"] = "text\r\n";
    EXPECT_EQ(run(c.arguments), 0);
    EXPECT_EQ(fake::colouredConsole(), c.console);
    EXPECT_EQ(world().standardOutput, c.standardOutput);
    EXPECT_EQ(world().printer, "");
  }
}

TEST_F(CommandLineTest, EmptyArgumentsAreDropped) {
  EXPECT_EQ(run({"", ""}), 0);
  EXPECT_EQ(fake::consoleText(), bannerText + usageText + " \n");
}

TEST_F(CommandLineTest, FatalMessagesComeInLightRedWithoutUsage) {
  std::vector<std::string> files(33, "a.txt");
  files.push_back("-x");  // never reached
  EXPECT_EQ(run(files), 0);
  EXPECT_EQ(fake::colouredConsole(),
            "{3}" + bannerText + "{12} More than 32 files not allowed\n   Job terminated.{7} \n\n");

  fake::reset();
  world().files["a.txt"] = "";
  EXPECT_EQ(run({"-m2", "-p3", "a.txt"}), 0);
  EXPECT_EQ(fake::consoleText(),
            bannerText + "You must specify at least one -p for multipage mode\n   Job terminated. \n\n");
}

TEST_F(CommandLineTest, ThirtyTwoFilesAreAccepted) {
  EXPECT_EQ(parse(std::vector<std::string>(32, "a.txt")), -1);
  EXPECT_EQ(jobSettings.fileCount, 32);
}

TEST_F(CommandLineTest, OnlyTheFirstMissingFileIsReported) {
  EXPECT_EQ(run({"a.txt", "missing1", "missing2"}), 0);
  EXPECT_EQ(fake::colouredConsole(),
            "{3}" + bannerText + "{12}File missing1 not found\n   Job terminated.{7} \n\n");
  EXPECT_EQ(world().printer, "");
}

TEST_F(CommandLineTest, ArgumentsAreCutToSixtyBytes) {
  const std::string longName(70, 'n');
  EXPECT_EQ(run({longName}), 0);
  EXPECT_EQ(fake::consoleText(),
            bannerText + "File " + longName.substr(0, 60) + " not found\n   Job terminated. \n\n");

  fake::reset();
  world().files[longName.substr(0, 60)] = "";
  EXPECT_EQ(parse({longName}), -1);
  EXPECT_EQ(jobSettings.fileNames[1].view(), longName.substr(0, 60));
}

struct Accepted {
  std::vector<std::string> arguments;
  std::function<void()> check;
};

TEST_F(CommandLineTest, GoodOptionsFillTheSettings) {
  const JobSettings& s = jobSettings;
  const std::vector<Accepted> cases = {
      {{"a.txt"},
       [&] {
         EXPECT_EQ(s.fontLetter, 'A');
         EXPECT_FALSE(s.landscape);
         EXPECT_EQ(s.pagesPerSheet, 1);
         EXPECT_TRUE(s.slotSelected[1]);
         EXPECT_EQ(s.lastSelectedSlot, 1);
         EXPECT_EQ(s.linesPerPage, -1);
         EXPECT_EQ(s.firstPageNumber, 1);
         EXPECT_FALSE(s.autoNumbering);
         EXPECT_FALSE(s.lineMotionOn);
         EXPECT_EQ(s.fileCount, 1);
       }},
      {{"a.txt", "-B10"}, [&] { EXPECT_EQ(s.linesPerPage, 10); }},
      {{"a.txt", "-b1"}, [&] { EXPECT_EQ(s.linesPerPage, 1); }},
      {{"a.txt", "-b200"}, [&] { EXPECT_EQ(s.linesPerPage, 200); }},
      {{"a.txt", "-b+5"}, [&] { EXPECT_EQ(s.linesPerPage, 5); }},
      {{"a.txt", "-b$1F"}, [&] { EXPECT_EQ(s.linesPerPage, 31); }},
      {{"a.txt", "-b9", "-b7"}, [&] { EXPECT_EQ(s.linesPerPage, 7); }},
      {{"a.txt", "-fb"}, [&] { EXPECT_EQ(s.fontLetter, 'B'); }},
      {{"a.txt", "-FB"}, [&] { EXPECT_EQ(s.fontLetter, 'B'); }},
      {{"a.txt", "-fbold"}, [&] { EXPECT_EQ(s.fontLetter, 'B'); }},
      {{"a.txt", "-olandscape"}, [&] { EXPECT_TRUE(s.landscape); }},
      {{"a.txt", "-ol", "-oP"}, [&] { EXPECT_FALSE(s.landscape); }},
      {{"a.txt", "-n32767"},
       [&] {
         EXPECT_EQ(s.firstPageNumber, 32767);
         EXPECT_TRUE(s.autoNumbering);
       }},
      {{"a.txt", "-i0"}, [&] { EXPECT_FALSE(s.lineMotionOn); }},
      {{"a.txt", "-i."}, [&] { EXPECT_FALSE(s.lineMotionOn); }},
      {{"a.txt", "-i-0"}, [&] { EXPECT_FALSE(s.lineMotionOn); }},
      {{"a.txt", "-i0.001"}, [&] { EXPECT_FALSE(s.lineMotionOn); }},
      {{"a.txt", "-i1.5"},
       [&] {
         EXPECT_TRUE(s.lineMotionOn);
         EXPECT_EQ(s.lineMotion.view(), "\x1b*p+75Y");
         EXPECT_DOUBLE_EQ(s.lineSpacing, 1.5);
       }},
      {{"a.txt", "-fD", "-i1"}, [&] { EXPECT_EQ(s.lineMotion.view(), "\x1b*p+38Y"); }},
      {{"-i1", "a.txt", "-fd"}, [&] { EXPECT_EQ(s.lineMotion.view(), "\x1b*p+38Y"); }},
      {{"a.txt", "-fC", "-i0.5"}, [&] { EXPECT_EQ(s.lineMotion.view(), "\x1b*p+22Y"); }},
      {{"a.txt", "-i0.25"}, [&] { EXPECT_EQ(s.lineMotion.view(), "\x1b*p+13Y"); }},
      {{"a.txt", "-i0.15"}, [&] { EXPECT_EQ(s.lineMotion.view(), "\x1b*p+8Y"); }},
      {{"a.txt", "-i655"}, [&] { EXPECT_EQ(s.lineMotion.view(), "\x1b*p+32750Y"); }},
      {{"a.txt", "-fD", "-i862"}, [&] { EXPECT_EQ(s.lineMotion.view(), "\x1b*p+32756Y"); }},
      {{"a.txt", "-l5", "-p2", "-l7", "-m2"},
       [&] {
         EXPECT_EQ(s.slotLeftOffset[1], 5);
         EXPECT_EQ(s.slotLeftOffset[2], 7);
         EXPECT_EQ(s.slotLeftOffset[16], 5);
         EXPECT_EQ(s.lastSelectedSlot, 2);
         EXPECT_FALSE(s.slotSelected[1]);
       }},
      {{"a.txt", "-p2", "-l7", "-l9"}, [&] { EXPECT_EQ(s.slotLeftOffset[2], 9); }},
      {{"a.txt", "-p2"},
       [&] {
         // Slot 2 lies outside 1..1: slot 1 is printed.
         EXPECT_TRUE(s.slotSelected[1]);
         EXPECT_TRUE(s.slotSelected[2]);
         EXPECT_EQ(s.lastSelectedSlot, 1);
       }},
      {{"-p1", "-p3", "-m3", "a.txt", "-p2"}, [&] { EXPECT_EQ(s.lastSelectedSlot, 3); }},
      {{"-m4", "-p16", "-p2", "a.txt"}, [&] { EXPECT_EQ(s.lastSelectedSlot, 2); }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    fake::reset();
    world().files["a.txt"] = "";
    ASSERT_EQ(parse(cases[i].arguments), -1) << fake::consoleText();
    cases[i].check();
  }
}

}  // namespace
}  // namespace tarn::testing
