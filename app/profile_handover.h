#pragma once
// The profile's hand-over to the new version an update starts: this copy saves it and lets
// go of it before the new one starts, takes no changes while it may be the new one's, and
// takes it back when the new one did not come up.
struct App;

// Once a frame, after the buffer swap. When the install asks for the profile: the round under
// way pauses, the profile is saved and let go of, and from then on this copy takes no changes
// (App.profileLent: the input goes unheard and the update card covers the screens). After a
// failed install: takes it back as soon as it is free. While something else holds it, the
// card names that process (App.profileHeldNote); a copy of Tarvion whose window answers, and
// which is not the new version the install could not end, is given way to: this copy brings
// it to the front and ends, with nothing to write.
void settleProfileHandOver(App& app);

// At the exit: the profile is saved and let go of, unless it is lent (this copy took nothing
// since it was saved, so nothing is owed).
void saveProfileAtExit(App& app);
