// The Start button and the worker against a scripted platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "FlashController.h"

using namespace recover;
using recover_test::FakePlatform;

namespace {

// Drives the controller through its button handler and checks the calls that the fake platform
// recorded. The fake runs the worker inside StartThread, so when OnBnClickedStart returns the
// whole run is over and the events can be read without waiting. Scripts choose the answer to each
// command by its text or its index, and give the system image a duration in virtual time, during
// which the progress animation moves. Expected event lists are mostly exact, so a change in the
// order, wording or number of platform calls shows up here.
const std::wstring kDevice = L"0123456789ABCDEF\tAndroid fastboot\n";
const std::wstring kFlashed =
    L"Sending 'x' (4 KB)  OKAY\nWriting 'x'  OKAY\nFinished. Total time: 0.1s\n";

// Matches the end of the command, whatever the tool's path. The size test comes first because
// size() - 8 would wrap around for a shorter command.
bool IsDeviceCheck(const std::wstring& command) {
    return command.size() >= 8 && command.compare(command.size() - 8, 8, L" devices") == 0;
}
bool IsSystemFlash(const std::wstring& command) {
    return command.find(L"flash system") != std::wstring::npos;
}

// A device that answers every check and flashes every image; the system image takes
// systemMs of virtual time.
FakePlatform::Script Healthy(unsigned systemMs = 0) {
    // systemMs is captured by value because the script outlives this call. Replies that name no
    // duration take no virtual time.
    return [systemMs](const std::wstring& command, int) -> FakePlatform::Reply {
        if (IsDeviceCheck(command)) return {kDevice};
        if (IsSystemFlash(command)) return {kFlashed, systemMs};
        return {kFlashed};
    };
}

// Drops the events that start with kind and keeps the rest in order with their prefixes, the
// reverse of the platform's Events(kind).
std::vector<std::string> Without(const std::vector<std::string>& events, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& e : events) {
        if (e.compare(0, kind.size(), kind) != 0) out.push_back(e);
    }
    return out;
}

}  // namespace

TEST(FlashController, SuccessfulRunRunsSixteenCommandsInOrder) {
    FakePlatform platform(Healthy());
    CFlashController controller(platform);
    controller.Initialize();
    controller.OnBnClickedStart();

    // One check for the click, a check and a flash for each of seven images, then the reboot: 1 +
    // 7 * 2 + 1 = 16. Every flash has its own check because the device can go away between steps.
    const std::vector<std::string> expected = {
        "fastboot\\fastboot devices",
        "fastboot\\fastboot devices",
        "fastboot\\fastboot flash bl2 files\\bl2",
        "fastboot\\fastboot devices",
        "fastboot\\fastboot flash bootloader files\\u-boot.bin",
        "fastboot\\fastboot devices",
        "fastboot\\fastboot flash dtb files\\dtb-v28rt",
        "fastboot\\fastboot devices",
        "fastboot\\fastboot flash kernel files\\kernel-v28rt",
        "fastboot\\fastboot devices",
        "fastboot\\fastboot flash recovery files\\recovery-v28rt.img",
        "fastboot\\fastboot devices",
        "fastboot\\fastboot flash ramdisk files\\ramdisk-uboot-v28rt.img",
        "fastboot\\fastboot devices",
        "fastboot\\fastboot flash system files\\system-v28rt.img",
        "fastboot\\fastboot reboot",
    };
    EXPECT_EQ(platform.Events("run"), expected);
    // The single space comes from Initialize; the rest is the run's own.
    EXPECT_EQ(platform.Events("status"),
              (std::vector<std::string>{" ", "Flashing bl2", "Flashing bootloader", "Flashing dtb",
                                        "Flashing kernel", "Flashing recovery", "Flashing ramdisk",
                                        "Flashing system", "Reboot", "Rebooted"}));
    EXPECT_EQ(platform.Events("box"), std::vector<std::string>{"information Finished"});
    EXPECT_EQ(controller.State(), RecoveryState::Done);
    // After a success Start stays off and only Close comes back.
    EXPECT_FALSE(platform.StartEnabled());
    EXPECT_TRUE(platform.CloseEnabled());
}

TEST(FlashController, ProgressClimbsStepByStepThenAnimatesThenShowsHundred) {
    // The system image takes five minutes: the animation climbs all the way to 99% first.
    FakePlatform platform(Healthy(300000));
    CFlashController controller(platform);
    controller.OnBnClickedStart();

    std::vector<std::string> percents = platform.Events("percent");
    // Six fixed steps, the animation, and the final 100%. From 3600 to 9900 at 26 a time takes 243
    // updates: 242 * 26 = 6292 reaches 9892, and a shorter last one reaches 9900. At one update a
    // second that fits within the 300 seconds.
    ASSERT_GE(percents.size(), 6u + 243u + 1u);
    EXPECT_EQ(std::vector<std::string>(percents.begin(), percents.begin() + 6),
              (std::vector<std::string>{"5%", "10%", "15%", "25%", "31%", "36%"}));
    EXPECT_EQ(percents[6], "36%");  // 3626
    EXPECT_EQ(percents[percents.size() - 2], "99%");
    EXPECT_EQ(percents.back(), "100%");

    std::vector<int> values = platform.ProgressValues();
    // Initialize was not called, so the list starts at the first step's 500 and not at 0. The bar
    // counts in hundredths of a percent, and 3600 is set twice before the climb begins.
    std::vector<int> steps(values.begin(), values.begin() + 7);
    EXPECT_EQ(steps, (std::vector<int>{500, 1000, 1500, 2500, 3100, 3600, 3600}));
    // Starts by comparing the first animated value with the 3600 before it, and stops short of the
    // last value, whose jump from 9900 to 10000 is larger than an animation step.
    for (std::size_t i = 7; i + 1 < values.size(); ++i) {
        ASSERT_LE(values[i - 1], values[i]) << i;
        ASSERT_LE(values[i] - values[i - 1], 26) << i;
    }
    EXPECT_EQ(values[7], 3626);
    EXPECT_EQ(values[values.size() - 2], 9900);
    EXPECT_EQ(values.back(), 10000);
    // The animation ended before the final value was shown.
    std::vector<std::string> events = platform.Events();
    // This number is the timeout the worker passes when it waits for the animation thread, as
    // recorded by the fake. It happens to equal the system image's duration above but does not
    // come from it.
    auto wait = std::find(events.begin(), events.end(), "wait: 300000");
    ASSERT_NE(wait, events.end());
    // Only the final 10000 may follow the wait; a second progress event would mean the animation
    // was still writing to the bar.
    EXPECT_EQ(std::count_if(wait, events.end(),
                            [](const std::string& e) { return e.rfind("progress", 0) == 0; }),
              1);
}

TEST(FlashController, AnimationStopsWithinOneIntervalWhenTheSystemStepEndsEarly) {
    // The durations sit on both sides of the one-second interval: 999 allows no update, 1000 and
    // 1500 one, 45500 forty-five. Even 100000 stays below the 9900 ceiling, at 3600 + 100 * 26 =
    // 6200, so no update is cut short.
    for (unsigned systemMs : {0u, 1u, 999u, 1000u, 1500u, 45500u, 100000u}) {
        FakePlatform platform(Healthy(systemMs));
        CFlashController controller(platform);
        controller.OnBnClickedStart();

        std::vector<int> values = platform.ProgressValues();
        EXPECT_EQ(values.back(), 10000) << systemMs;
        // Updates of the animation: one per whole interval that passed while the tool ran.
        const long updates = std::count_if(values.begin(), values.end(),
                                           [](int v) { return v > 3600 && v < 10000; });
        EXPECT_EQ(updates, static_cast<long>(systemMs / 1000)) << systemMs;
        // The extra 1000 allows for a sleep already under way when the tool finishes: with 45500
        // the thread must have ended by 46500.
        EXPECT_LE(platform.LastThreadEnd(), systemMs + 1000) << systemMs;
        EXPECT_EQ(platform.Events("percent").back(), "100%") << systemMs;
        EXPECT_EQ(controller.State(), RecoveryState::Done);
    }
}

TEST(FlashController, NoDeviceAtStartChangesNothing) {
    // Empty output is what a missing tool gives.
    for (const std::wstring& answer : {std::wstring(), std::wstring(L"android\n"),
                                       std::wstring(L"< waiting for any device >\n")}) {
        FakePlatform platform(
            [&](const std::wstring&, int) -> FakePlatform::Reply { return {answer}; });
        // A value other than the fake's initial 0 shows whether the refused click touches the bar.
        // This call records a progress event itself, which is why the comparison below filters
        // those out.
        platform.SetProgress(2500);
        CFlashController controller(platform);
        controller.OnBnClickedStart();
        // The list is exact, so it also shows that no button was switched, no status written and
        // no thread started.
        EXPECT_EQ(Without(platform.Events(), "progress"),
                  (std::vector<std::string>{"run: fastboot\\fastboot devices",
                                            "box: plain Connect device first"}));
        EXPECT_EQ(platform.GetProgress(), 2500);
        EXPECT_TRUE(platform.StartEnabled());
        EXPECT_TRUE(platform.CloseEnabled());
        EXPECT_EQ(controller.State(), RecoveryState::Idle);
    }
}

TEST(FlashController, FailuresStopThePlanAndEnableBothButtons) {
    struct Case {
        const char* name;
        int failingCommand;  // index of the command that answers badly
        FakePlatform::Reply reply;
        std::size_t step;  // index in the plan
        int result;
        int lastProgress;
    };
    const Case cases[] = {
        // Command 9 is the device check before step 5: the device went away after step 4.
        {"device gone before step 5", 9, {L""}, 4, kStepNoDevice, 2500},
        {"device gone before step 1", 1, {L"\n"}, 0, kStepNoDevice, 0},
        {"FAILED in step 2",
         4,
         {L"Writing 'bootloader'  FAILED (remote: 'partition')\n"},
         1,
         kStepFailed,
         500},
        {"error: in step 6",
         12,
         {L"Sending 'ramdisk'\nerror: cannot load 'files\\ramdisk'\n"},
         5,
         kStepFailed,
         3100},
        {"FAILED in the system step", 14, {L"FAILED (Write to device failed)"}, 6, kStepFailed, -1},
        // The tool's own word does not make a flash: it must have started and ended with 0.
        {"flash tool not started in step 3", 6, {L"", 0, false}, 2, kStepFailed, 1000},
        {"exit code 1 after OKAY in step 1", 2, {kFlashed, 0, true, 1}, 0, kStepFailed, 0},
        {"negative exit code in step 4", 8, {kFlashed, 0, true, -1073741515}, 3, kStepFailed, 1500},
        {"system flash not started", 14, {L"", 0, false}, 6, kStepFailed, -1},
        {"end of the system flash not seen", 14, {kFlashed, 0, true, -1}, 6, kStepFailed, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform([&](const std::wstring& command, int index) -> FakePlatform::Reply {
            if (index == c.failingCommand) return c.reply;
            return Healthy()(command, index);
        });
        CFlashController controller(platform);
        controller.OnBnClickedStart();

        std::vector<std::string> events = platform.Events();
        auto box = std::find(events.begin(), events.end(), "box: error Error");
        ASSERT_NE(box, events.end());
        EXPECT_EQ(std::vector<std::string>(box + 1, events.end()),
                  (std::vector<std::string>{"start: on", "close: on"}));
        EXPECT_EQ(platform.Events("status").back(),
                  recover_test::Narrow(kFlashPlan[c.step].status));
        EXPECT_EQ(controller.LastFailure().step, &kFlashPlan[c.step]);
        EXPECT_EQ(controller.LastFailure().result, c.result);
        EXPECT_EQ(controller.LastFailure().command,
                  c.result == kStepNoDevice ? StepCommand::DeviceCheck : StepCommand::Flash);
        EXPECT_EQ(controller.LastFailure().output.started, c.reply.started);
        if (c.lastProgress >= 0) {
            EXPECT_EQ(platform.GetProgress(), c.lastProgress);
        } else {
            EXPECT_GE(platform.GetProgress(), 3600);  // where the animation stood
            EXPECT_LT(platform.GetProgress(), 10000);
        }
        EXPECT_EQ(platform.Events("run").size(), static_cast<std::size_t>(c.failingCommand + 1));
        EXPECT_EQ(controller.State(), RecoveryState::Failed);
    }
}

TEST(FlashController, AToolThatCannotStartAtStartSaysWhyAndChangesNothing) {
    const struct {
        StartError error;
        const char* box;
    } cases[] = {
        {StartError::NotFound, "box: error fastboot not found: fastboot\\fastboot"},
        {StartError::NotExecutable, "box: error fastboot is not executable: fastboot\\fastboot"},
        {StartError::Other, "box: error fastboot could not be started: fastboot\\fastboot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        FakePlatform platform([&](const std::wstring&, int) -> FakePlatform::Reply {
            return {L"", 0, false, 0, c.error};
        });
        CFlashController controller(platform);
        EXPECT_EQ(controller.OnBnClickedStart(), StartOutcome::NoTool);
        EXPECT_EQ(platform.Events(),
                  (std::vector<std::string>{"run: fastboot\\fastboot devices", c.box}));
        EXPECT_TRUE(platform.StartEnabled());
        EXPECT_TRUE(platform.CloseEnabled());
        EXPECT_EQ(controller.State(), RecoveryState::Idle);
    }
}

TEST(FlashController, EachCommandHasItsTimeoutAndAFlashsGrowsWithItsImage) {
    FakePlatform platform(Healthy());
    const std::uint64_t mib = 1024 * 1024;
    platform.SetImageSize(L"files\\bl2", 100 * 1024);
    platform.SetImageSize(L"files\\kernel-v28rt", 7 * mib);
    platform.SetImageSize(L"files\\system-v28rt.img", 1024 * mib);
    // files\u-boot.bin and the others: their size cannot be learnt.
    CFlashController controller(platform);
    controller.OnBnClickedStart();
    ASSERT_EQ(controller.State(), RecoveryState::Done);
    const unsigned unknown = 60000 + 2048000;
    EXPECT_EQ(platform.Timeouts(),
              (std::vector<unsigned>{15000, 15000, 61000, 15000, unknown, 15000, unknown, 15000,
                                     64000, 15000, unknown, 15000, unknown, 15000, 572000, 15000}));
}

// Custom time-outs for the hanging commands below: a check 1.5 s, the reboot 2.5 s, a flash
// 4 s and 1 s for every 1000 bytes.
const StepTimeouts kShort{1500, 2500, 4000, 1000};

TEST(FlashController, ACommandThatHangsIsEndedAtItsTimeoutAndNamedInTheBox) {
    struct Case {
        int hanging;  // index of the command that hangs
        const char* box;
        const char* status;  // at the end
        StepCommand command;
        std::size_t step;  // index in the plan; kFlashStepCount for none
        int bar;           // -1: where the animation stood
    };
    const Case cases[] = {
        {1, "Device check before flashing bl2 timed out after 1.5 s", "Flashing bl2",
         StepCommand::DeviceCheck, 0, 0},
        {2, "Flashing bl2 timed out after 5 s", "Flashing bl2", StepCommand::Flash, 0, 0},
        {4, "Flashing bootloader timed out after 6 s", "Flashing bootloader", StepCommand::Flash, 1,
         500},
        {6, "Flashing dtb timed out after 6 s", "Flashing dtb", StepCommand::Flash, 2, 1000},
        {7, "Device check before flashing kernel timed out after 1.5 s", "Flashing kernel",
         StepCommand::DeviceCheck, 3, 1500},
        {8, "Flashing kernel timed out after 6 s", "Flashing kernel", StepCommand::Flash, 3, 1500},
        {10, "Flashing recovery timed out after 6 s", "Flashing recovery", StepCommand::Flash, 4,
         2500},
        {12, "Flashing ramdisk timed out after 6 s", "Flashing ramdisk", StepCommand::Flash, 5,
         3100},
        {14, "Flashing system timed out after 14 s", "Flashing system", StepCommand::Flash, 6, -1},
        {15, "Reboot timed out after 2.5 s", "Reboot", StepCommand::Reboot, kFlashStepCount, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        FakePlatform platform([&](const std::wstring& command, int index) -> FakePlatform::Reply {
            if (index == c.hanging) return {L"< waiting for any device >\n", FakePlatform::kHangs};
            return Healthy()(command, index);
        });
        platform.SetImageSize(L"files\\bl2", 1000);
        platform.SetImageSize(L"files\\system-v28rt.img", 10000);
        for (std::size_t i = 1; i + 1 < kFlashStepCount; ++i) {
            platform.SetImageSize(kFlashPlan[i].image, 1500);
        }
        CFlashController controller(platform, ToolConfig::Windows(), kShort);
        EXPECT_EQ(controller.OnBnClickedStart(), StartOutcome::Started);

        // One box, then both buttons: Idle again, ready for Start.
        const std::vector<std::string> events = platform.Events();
        EXPECT_EQ(platform.Events("box"), std::vector<std::string>{std::string("error ") + c.box});
        auto box = std::find(events.begin(), events.end(), std::string("box: error ") + c.box);
        ASSERT_NE(box, events.end());
        EXPECT_EQ(std::vector<std::string>(box + 1, events.end()),
                  (std::vector<std::string>{"start: on", "close: on"}));
        EXPECT_EQ(controller.State(), RecoveryState::Failed);
        EXPECT_EQ(platform.Events("run").size(), static_cast<std::size_t>(c.hanging + 1));
        EXPECT_EQ(platform.Events("status").back(), c.status);
        if (c.bar >= 0) {
            EXPECT_EQ(platform.GetProgress(), c.bar);
        } else {
            // The animation climbed while the tool hung, and stopped.
            EXPECT_GT(platform.GetProgress(), 3600);
            EXPECT_LT(platform.GetProgress(), 9900);
        }
        const StepFailure& failure = controller.LastFailure();
        EXPECT_EQ(failure.result, kStepTimedOut);
        EXPECT_EQ(failure.command, c.command);
        EXPECT_EQ(failure.step, c.step < kFlashStepCount ? &kFlashPlan[c.step] : nullptr);
        EXPECT_TRUE(failure.output.timedOut);
        EXPECT_EQ(failure.timeoutMs, platform.Timeouts().back());

        // The next press runs the plan from step 1; here the device answers at once.
        platform.SetScript(Healthy());
        EXPECT_EQ(controller.OnBnClickedStart(), StartOutcome::Started);
        EXPECT_EQ(controller.State(), RecoveryState::Done);
    }
}

TEST(FlashController, ADeviceCheckThatHangsAtStartIsEndedAndChangesNothing) {
    FakePlatform platform([](const std::wstring&, int) -> FakePlatform::Reply {
        return {L"", FakePlatform::kHangs};
    });
    platform.SetProgress(2500);
    CFlashController controller(platform);  // the default: 15 s
    EXPECT_EQ(controller.OnBnClickedStart(), StartOutcome::TimedOut);
    EXPECT_EQ(Without(platform.Events(), "progress"),
              (std::vector<std::string>{"run: fastboot\\fastboot devices",
                                        "box: error Device check timed out after 15 s"}));
    EXPECT_EQ(platform.Now(), 15000u);
    EXPECT_EQ(platform.GetProgress(), 2500);
    EXPECT_TRUE(platform.StartEnabled());
    EXPECT_TRUE(platform.CloseEnabled());
    EXPECT_EQ(controller.State(), RecoveryState::Idle);
}

TEST(FlashController, AnImageUnfitToFlashStopsThePassBeforeAnyWrite) {
    const struct {
        ImageStatus status;
        const char* text;
    } kinds[] = {
        {ImageStatus::Missing, "Missing image: "},
        {ImageStatus::Empty, "Empty image: "},
        {ImageStatus::Unreadable, "Unreadable image: "},
        {ImageStatus::NotAFile, "Image is not a file: "},
    };
    for (const auto& kind : kinds) {
        for (const FlashStep& step : kFlashPlan) {
            SCOPED_TRACE(std::string(kind.text) + recover_test::Narrow(step.image));
            FakePlatform platform(Healthy());
            platform.SetImage(step.image, kind.status);
            platform.SetProgress(1500);  // where an earlier pass left the bar
            CFlashController controller(platform);

            EXPECT_EQ(controller.OnBnClickedStart(), StartOutcome::BadImages);
            // The device check and the box only: no flash, and Idle as it was, with no button,
            // status, bar or percentage touched.
            EXPECT_EQ(Without(Without(platform.Events(), "probe"), "progress"),
                      (std::vector<std::string>{"run: fastboot\\fastboot devices",
                                                std::string("box: error ") + kind.text +
                                                    recover_test::Narrow(step.image)}));
            EXPECT_EQ(platform.Events("probe").size(), kFlashStepCount);
            EXPECT_EQ(platform.GetProgress(), 1500);
            EXPECT_TRUE(platform.StartEnabled());
            EXPECT_TRUE(platform.CloseEnabled());
            EXPECT_EQ(controller.State(), RecoveryState::Idle);
        }
    }
}

TEST(FlashController, EveryUnfitImageIsNamedAndTheNextPressFlashesOnceTheyAreFixed) {
    FakePlatform platform(Healthy());
    platform.SetImage(L"files\\system-v28rt.img", ImageStatus::Missing);
    platform.SetImage(L"files\\bl2", ImageStatus::Empty);
    platform.SetImage(L"files\\kernel-v28rt", ImageStatus::Unreadable);
    CFlashController controller(platform);
    controller.Initialize();
    EXPECT_EQ(controller.OnBnClickedStart(), StartOutcome::BadImages);
    EXPECT_EQ(platform.Events("box"),
              std::vector<std::string>{"error Empty image: files\\bl2\n"
                                       "Unreadable image: files\\kernel-v28rt\n"
                                       "Missing image: files\\system-v28rt.img"});
    EXPECT_EQ(platform.Events("status"), std::vector<std::string>{" "});

    // Paths are written for the platform, as in the command lines.
    FakePlatform posix(Healthy());
    posix.SetImage(L"files/dtb-v28rt", ImageStatus::NotAFile);
    CFlashController posixController(posix, ToolConfig::Posix());
    EXPECT_EQ(posixController.OnBnClickedStart(), StartOutcome::BadImages);
    EXPECT_EQ(posix.Events("box"),
              std::vector<std::string>{"error Image is not a file: files/dtb-v28rt"});

    for (const FlashStep& step : kFlashPlan) platform.SetImage(step.image, ImageStatus::Ok);
    EXPECT_EQ(controller.OnBnClickedStart(), StartOutcome::Started);
    EXPECT_EQ(controller.State(), RecoveryState::Done);
    EXPECT_EQ(platform.Events("run").size(), 1u + 16u);
}

TEST(FlashController, TheDeviceCheckAndTheRebootGoByTheirOutputOnly) {
    // Checks that answer with a device but exit 1, and a reboot that cannot start.
    FakePlatform platform([](const std::wstring& command, int) -> FakePlatform::Reply {
        if (IsDeviceCheck(command)) return {kDevice, 0, true, 1};
        if (command.find(L" reboot") != std::wstring::npos) return {L"", 0, false};
        return {kFlashed};
    });
    CFlashController controller(platform);
    EXPECT_EQ(controller.OnBnClickedStart(), StartOutcome::Started);
    EXPECT_EQ(controller.State(), RecoveryState::Done);
    EXPECT_EQ(platform.Events("run").size(), 16u);
    EXPECT_EQ(platform.Events("box"), std::vector<std::string>{"information Finished"});
}

TEST(FlashController, MarkersInOtherLetterCasesDoNotFailAStep) {
    FakePlatform platform([](const std::wstring& command, int index) -> FakePlatform::Reply {
        // Command 2 is the flash of the first image. The failure cases above use "FAILED" and
        // "error:" in exactly that spelling; this answer holds neither, so the match must be
        // case-sensitive.
        if (index == 2) return {L"failed Failed ERROR: Error: (bootloader messages)\n"};
        return Healthy()(command, index);
    });
    CFlashController controller(platform);
    controller.OnBnClickedStart();
    EXPECT_EQ(controller.State(), RecoveryState::Done);
}

TEST(FlashController, ButtonsAndFocusWhileFlashing) {
    FakePlatform platform(Healthy());
    CFlashController controller(platform);
    controller.OnBnClickedStart();
    std::vector<std::string> events = platform.Events();
    // Every image is looked at after the device check and before the buttons change.
    const std::vector<std::string> first = {
        "run: fastboot\\fastboot devices",
        "probe: files\\bl2",
        "probe: files\\u-boot.bin",
        "probe: files\\dtb-v28rt",
        "probe: files\\kernel-v28rt",
        "probe: files\\recovery-v28rt.img",
        "probe: files\\ramdisk-uboot-v28rt.img",
        "probe: files\\system-v28rt.img",
        "start: off",
        "close: off",
        "focus: percent",
        "thread: worker",
    };
    ASSERT_GE(events.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + first.size()), first);
    EXPECT_EQ(platform.Events("probe").size(), kFlashStepCount) << "once, before the worker";
    // Only the end of the run enables a button again, and only Close.
    EXPECT_EQ(platform.Events("start"), std::vector<std::string>{"off"});
    EXPECT_EQ(platform.Events("close"), (std::vector<std::string>{"off", "on"}));
    EXPECT_EQ(events.back(), "close: on");
}

TEST(FlashController, StartAgainAfterAFailureRunsThePlanFromStepOne) {
    bool broken = true;
    FakePlatform platform([&](const std::wstring& command, int index) -> FakePlatform::Reply {
        // Fails by command text and a flag, not by index, because the fake keeps counting commands
        // across both runs. Clearing the flag lets the second attempt pass.
        if (broken && command.find(L"flash kernel") != std::wstring::npos) {
            broken = false;
            return {L"FAILED\n"};
        }
        return Healthy()(command, index);
    });
    CFlashController controller(platform);
    controller.OnBnClickedStart();
    ASSERT_EQ(controller.State(), RecoveryState::Failed);
    // The kernel is step 4, so the bar still shows what step 3 left.
    ASSERT_EQ(platform.GetProgress(), 1500);
    // Marks where the second run's events begin, as the fake never clears its list.
    const std::size_t firstRun = platform.Events().size();

    controller.OnBnClickedStart();
    EXPECT_EQ(controller.State(), RecoveryState::Done);
    const std::vector<std::string> events = platform.Events();
    std::vector<std::string> again(events.begin() + firstRun, events.end());
    auto firstProgress = std::find_if(again.begin(), again.end(), [](const std::string& e) {
        return e.rfind("progress", 0) == 0;
    });
    ASSERT_NE(firstProgress, again.end());
    // Progress events read "progress: value@time". The 14 characters include the '@', so 5000
    // could not pass for 500.
    EXPECT_EQ(firstProgress->substr(0, 14), "progress: 500@");  // no reset to 0 before
    // The first run stops at the kernel flash, command 8, after nine commands; the second runs the
    // full sixteen.
    EXPECT_EQ(platform.Events("run").size(), 9u + 16u);
}

TEST(FlashController, AThreadThatCannotStart) {
    // Without a worker the buttons come back; without an animation the step still runs.
    FakePlatform platform(Healthy());
    // StartThread now returns nullptr without calling the thread procedure, so the failure has to
    // be handled by the click itself and not by the worker.
    platform.FailThreads(true);
    CFlashController controller(platform);
    controller.OnBnClickedStart();
    EXPECT_EQ(controller.State(), RecoveryState::Failed);
    EXPECT_EQ(platform.Events("box"), std::vector<std::string>{"error Error"});
    EXPECT_TRUE(platform.StartEnabled());
    EXPECT_TRUE(platform.CloseEnabled());
}

TEST(FlashController, InitializeBlanksTheStatusAndZeroesTheBar) {
    FakePlatform platform;
    // Without this the final 0 could be the fake's own starting value and would prove nothing
    // about Initialize.
    platform.SetProgress(4200);
    CFlashController controller(platform);
    controller.Initialize();
    EXPECT_EQ(platform.Events("status"), std::vector<std::string>{" "});
    EXPECT_EQ(platform.GetProgress(), 0);
    EXPECT_EQ(controller.State(), RecoveryState::Idle);
}
