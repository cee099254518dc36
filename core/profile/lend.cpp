// The profile lent to a new version while it starts, and taken back when it did not.
#include "core/profile/app.h"

void App::lendProfile() {
    saveSettings();
    profileLent = true;
}

void App::takeProfileBack() { profileLent = false; }
