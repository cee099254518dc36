#include "app/profile_handover.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "core/profile/app.h"
#include "engine/flow/starters.h"
#include "platform/system/instance.h"
#include "updater/updater.h"

namespace {

// How often the holder is looked for while it keeps the profile: each look opens a display
// connection and asks its window.
constexpr double kLookEverySeconds = 1.0;
// How long the card says that this window closes before it does.
constexpr double kGiveWaySeconds = 3.0;

// A look for the holder, on a thread of its own: its window may take a while to answer, and
// the frames go on meanwhile.
struct HolderLook {
    std::atomic<bool> done{false};
    plat::ProfileHolder holder;
};

std::shared_ptr<HolderLook> look;
// What the last look found, and when it ended (below 0: no look yet).
plat::ProfileHolder lastHolder;
double lookedAt = -1;
// When this copy gives way to the holder; below 0: it does not.
double giveWayAt = -1;

void forgetHolder(App& app) {
    look.reset();
    lastHolder = plat::ProfileHolder{};
    lookedAt = -1;
    giveWayAt = -1;
    app.profileHeldNote.clear();
}

// True when the profile is this copy's again (or no lock can be had there, as at a start
// that went on without one).
bool takeBack(App& app) {
    const plat::FolderClaim claim = plat::takeBackProfileFolder(app.dataDir, 0);
    if (claim == plat::FolderClaim::HeldElsewhere) return false;
    if (claim == plat::FolderClaim::Claimed) plat::publishProfileWindow(app.hwnd);
    app.takeProfileBack();
    return true;
}

void startLook(const std::string& folder) {
    auto next = std::make_shared<HolderLook>();
    try {
        std::thread([next, folder] {
            next->holder = plat::findProfileHolder(folder);
            next->done.store(true);
        }).detach();
        look = next;
    } catch (const std::exception&) {
        // No thread now: another frame tries again.
    }
}

bool isStuckBuild(const plat::ProfileHolder& holder) {
    const unsigned long stuck = updater::stuckBuildProcess();
    return stuck != 0 && holder.process == stuck;
}

std::string heldNote(const plat::ProfileHolder& holder) {
    const std::string tail = ", so nothing can be changed or saved here until it lets go.";
    if (holder.process == 0) return "Another program holds your profile folder" + tail;
    std::string note = "Process " + std::to_string(holder.process) + " holds your profile folder";
    if (isStuckBuild(holder) || (holder.window && !holder.answers)) note += " and does not respond";
    return note + tail;
}

// A copy of Tarvion whose window answers is one the player can go on with: this copy gives way
// to it. Never to the new version the install could not end, nor to a window that does not
// answer (a process stuck in the kernel keeps its window): the player would be left with a
// frozen window and nothing else.
void weigh(App& app, const plat::ProfileHolder& holder, double now) {
    lastHolder = holder;
    if (holder.window && holder.answers && !isStuckBuild(holder)) {
        giveWayAt = now + kGiveWaySeconds;
        app.profileHeldNote =
            "Another copy of Tarvion" +
            (holder.process ? " (process " + std::to_string(holder.process) + ")" : std::string()) +
            " has your profile: this window closes and brings it to the front.";
        return;
    }
    app.profileHeldNote = heldNote(holder);
}

}  // namespace

void settleProfileHandOver(App& app) {
    if (!app.profileLent) {
        if (!updater::profileWanted()) return;
        // Nothing of a round is played while the profile is lent: it waits, paused.
        pauseRound(app);
        app.lendProfile();
        plat::releaseProfileFolder();
        forgetHolder(app);
        updater::profileLetGo();
        return;
    }
    const int state = updater::updateState();
    // The new version is up and has the profile: this copy quits without writing.
    if (state == updater::UpdateInstalled) return;
    if (state == updater::UpdateInstalling) {
        // A retry asks again before the profile came back: it is still let go of.
        if (updater::profileWanted()) updater::profileLetGo();
        return;
    }
    if (takeBack(app)) {
        forgetHolder(app);
        return;
    }
    const double now = app.secondsSinceStart();
    if (giveWayAt >= 0) {
        if (now < giveWayAt) return;
        if (plat::raiseProfileHolder(app.dataDir)) {
            app.quitRequested = true;
            return;
        }
        // It no longer answers: this copy stays.
        giveWayAt = -1;
        lastHolder.answers = false;
        app.profileHeldNote = heldNote(lastHolder);
        lookedAt = now;
        return;
    }
    if (look) {
        if (!look->done.load()) return;
        weigh(app, look->holder, now);
        look.reset();
        lookedAt = now;
        return;
    }
    if (lookedAt < 0 || now - lookedAt >= kLookEverySeconds) startLook(app.dataDir);
}

void saveProfileAtExit(App& app) {
    if (app.profileLent) return;
    app.saveSettings();
    plat::releaseProfileFolder();
}
