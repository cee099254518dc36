#include "app/profile_handover.h"

#include "core/profile/app.h"
#include "platform/system/instance.h"
#include "updater/updater.h"

namespace {

// How long the profile is tried for after a failed install before another copy is taken to
// hold it: the new version that was ended may take a moment to let go of it.
constexpr int kTakeBackMs = 10000;

// Once the take-back's time is over, how often the holder's window is looked for again: a
// copy still starting shows it within moments, and each look opens a display connection.
constexpr double kRaiseEverySeconds = 1.0;

// What the update card adds while something else holds the profile.
constexpr char kHeldNote[] =
    "Another program holds your profile folder, so what you change now is kept until it lets go.";

// When this copy first tried to take the profile back; below 0: not trying.
double takeBackSince = -1;
// When the holder's window was last looked for; below 0: not yet.
double raisedAt = -1;
// This copy gave way to another that took the profile meanwhile: it ends without it.
bool gaveWay = false;

// True when the profile is this copy's again (or no lock can be had there, as at a start
// that went on without one).
bool takeBack(App& app, int waitMs) {
    const plat::FolderClaim claim = plat::takeBackProfileFolder(app.dataDir, waitMs);
    if (claim == plat::FolderClaim::HeldElsewhere) return false;
    if (claim == plat::FolderClaim::Claimed) plat::publishProfileWindow(app.hwnd);
    app.takeProfileBack();
    return true;
}

}  // namespace

void settleProfileHandOver(App& app) {
    if (!app.profileLent) {
        if (!updater::profileWanted()) return;
        app.lendProfile();
        plat::releaseProfileFolder();
        takeBackSince = -1;
        raisedAt = -1;
        gaveWay = false;
        app.profileHeldNote.clear();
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
    const double now = app.secondsSinceStart();
    if (takeBackSince < 0) takeBackSince = now;
    if (takeBack(app, 0)) {
        takeBackSince = -1;
        raisedAt = -1;
        app.profileHeldNote.clear();
        return;
    }
    if (now - takeBackSince < kTakeBackMs / 1000.0) return;
    if (raisedAt >= 0 && now - raisedAt < kRaiseEverySeconds) return;
    raisedAt = now;
    // Another copy runs on the profile now: one copy per profile, so this one gives way to
    // it, but only once the player sees it. A holder with no window to show (another
    // program, a copy that hangs) would leave the player with nothing, and what this copy
    // owes would be lost: it stays, and takes the profile back once the holder lets go.
    if (plat::raiseProfileHolder(app.dataDir)) {
        gaveWay = true;
        app.quitRequested = true;
        return;
    }
    app.profileHeldNote = kHeldNote;
}

void takeProfileBackAtExit(App& app) {
    if (gaveWay || !app.profileLent || updater::updateState() != updater::UpdateFailed) return;
    takeBackSince = -1;
    takeBack(app, kTakeBackMs);
}
