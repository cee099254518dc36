// The main menu: header, tagline, the modal cards, the finder hero card, YOUR SENS, tiles.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/catalog/armory.h"
#include "core/catalog/catalog.h"
#include "core/catalog/format.h"
#include "core/catalog/sound.h"
#include "core/profile/app.h"
#include "engine/flow/starters.h"
#include "engine/kernel/round_config.h"
#include "ui/kit.h"
#include "ui/probe.h"
#include "ui/screens.h"
#include "updater/updater.h"

namespace {

// Switches to the setup screen at the given step. FIND MY SENSITIVITY and the tutorial card pass
// 0; Quick start passes 3, which its tooltip describes as skipping setup.
void openWizard(App& app, int32_t step) {
    app.screen = ScreenSetup;
    app.setupStep = step;
}

// The level chip and the Settings/Quit buttons are placed absolutely from `origin`, taken before
// the wordmark, so they sit on the wordmark's row. The cursor is then moved below the lower of the
// wordmark and the chip.
void drawHeader(App& app) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    drawWordmark(fontHero());
    const ImVec2 after = ImGui::GetCursorScreenPos();

    // Level chip, at the right edge of the content.
    const float right = origin.x + contentWidth;
    // The chip is 270×62 scaled pixels, right-aligned to `contentWidth` and 10 pixels below the
    // header top.
    const ImVec2 chipMin(right - 270 * s, origin.y + 10 * s), chipMax(right, origin.y + 10 * s + 62 * s);
    ImGui::SetCursorScreenPos(chipMin);
    // The invisible button does the hit-testing; the chip itself is painted afterwards with the
    // draw list, so its hovered look reflects this frame.
    const bool chip = ImGui::InvisibleButton("##levelchip", ImVec2(270 * s, 62 * s));
    probeButton("Armory", chipMin, chipMax);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(chipMin, chipMax, packColour(hovered ? colTileHover : colCard), 12 * s);
    dl->AddRect(chipMin, chipMax, hovered ? withAlpha(colAccent, 0.7f) : IM_COL32(255, 255, 255, 20), 12 * s, 0, s);
    const int32_t level = levelForXp(app.xp);
    const std::string levelText = formatString("Level %d", static_cast<int>(level));
    drawListText(dl, fontSemibold(), fontSemibold()->FontSize, ImVec2(chipMin.x + 16 * s, chipMin.y + 9 * s),
                 packColour(colAccent), levelText.c_str());
    const char* armory = "Armory \xE2\x80\xBA";
    const float aw = textSize(fontBody(), fontBody()->FontSize, armory).x;
    drawListText(dl, fontBody(), fontBody()->FontSize, ImVec2(chipMax.x - 16 * s - aw, chipMin.y + 11 * s),
                 packColour(hovered ? colText : colTextDim), armory);
    // Progress within the current level is (xp − base) / span, clamped to 0..1. If level 5 starts
    // at 100 xp, level 6 at 250, and xp is 175, the bar is half full. `span` is at least 1, so two
    // levels with the same threshold cannot divide by zero.
    const int64_t base = xpForLevel(level);
    const int64_t span = std::max<int64_t>(1, xpForLevel(level + 1) - base);
    const float fraction = std::clamp(static_cast<float>(app.xp - base) / static_cast<float>(span), 0.0f, 1.0f);
    const ImVec2 barMin(chipMin.x + 16 * s, chipMin.y + 44 * s), barMax(chipMax.x - 16 * s, chipMin.y + 50 * s);
    dl->AddRectFilled(barMin, barMax, IM_COL32(255, 255, 255, 28), 3 * s);
    // With no progress the fill is skipped entirely rather than drawn with zero width.
    if (fraction > 0)
        dl->AddRectFilled(barMin, ImVec2(barMin.x + (barMax.x - barMin.x) * fraction, barMax.y), packColour(colAccent), 3 * s);
    // The click is acted on after painting, so the chip still appears this frame before the screen
    // changes.
    if (chip) {
        playSound(SoundClick, 1.0f);
        app.screen = ScreenArmory;
    }

    // x = right − chip 270 − gap 12 − Quit 90 − gap 8 − Settings 120. Settings starts here and
    // Quit ends 12 pixels left of the chip. The extra 11 down centres the 40-high buttons in the
    // 62-high chip (11 + 40 + 11).
    ImGui::SetCursorScreenPos(ImVec2(right - 270 * s - 12 * s - 90 * s - 8 * s - 120 * s, origin.y + 10 * s + 11 * s));
    if (plainButton("Settings", ImVec2(120 * s, 40 * s))) app.screen = ScreenSettings;
    ImGui::SameLine(0, 8 * s);
    if (plainButton("Quit", ImVec2(90 * s, 40 * s))) app.quitRequested = true;

    // Starts the tagline 4 pixels below whichever ends lower: the wordmark or the chip.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, std::max(after.y, chipMax.y + 4 * s)));
    dimText("%s", "Find the sensitivity you actually aim best with \xE2\x80\x94 measured, not guessed.");
    ImGui::SameLine(0, 14 * s);
    dimText("%s", "\xC2\xB7");
    ImGui::SameLine(0, 14 * s);
    dimText("%s", "Created by");
    ImGui::SameLine(0, 5 * s);
    coloredText(colText, "%s", "Orrin Vale");
    ImGui::Dummy(ImVec2(0, 10 * s));
}

// Shows nothing until the update check has finished and reported an update. "Later" hides the card
// only while the updater is idle; installing, installed and failed states show it regardless.
// Installing and installed pass no buttons, so `pressed` stays −1. Button 0 starts the install and
// button 1 sets `updateLater`.
void drawUpdateCard(App& app) {
    if (!updater::updateCheckFinished()) return;
    const updater::UpdateInfo info = updater::getUpdateInfo();
    if (!info.available) return;
    const int state = updater::updateState();
    if (app.updateLater && state == updater::UpdateIdle) return;
    const std::string title = formatString("Tarvion %s is available", info.version.c_str());
    std::string subtitle;
    std::vector<const char*> buttons;
    switch (state) {
        case updater::UpdateInstalling: subtitle = "Downloading and checking the update..."; break;
        case updater::UpdateInstalled: subtitle = updater::updateMessage(); break;
        case updater::UpdateFailed:
            subtitle = updater::updateMessage();
            buttons = {"UPDATE NOW", "Later"};
            break;
        default:
            // With no release notes, the card shows the running version instead.
            subtitle = info.notes.empty() ? formatString("You have %s.", updater::kVersion) : info.notes;
            buttons = {"UPDATE NOW", "Later"};
            break;
    }
    const int pressed = actionCard("update", ImVec4(0.06f, 0.18f, 0.22f, 0.95f),
                                   state == updater::UpdateInstalled ? colGood : colAccent, title.c_str(),
                                   subtitle.c_str(), buttons);
    if (pressed == 0) updater::installAsync();
    if (pressed == 1) app.updateLater = true;
}

}  // namespace

// Full-screen overlay drawn while an update takes over. It darkens the whole display through the
// background draw list and narrows the global `contentWidth`, which `actionCard` uses, to min(W −
// 64s, 1000s). At W = 1920 and s = 1 the card is 1000 wide, starting at x = 460 and at 32% of the
// height. Quit is the only action.
void drawUpdateCover(App& app) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float W = display.x, H = display.y;
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), IM_COL32(5, 8, 12, 200));
    contentWidth = std::min(W - 64 * s, 1000 * s);
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(W, H), ImGuiCond_Always);
    ImGui::Begin("##updateCover", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetCursorPos(ImVec2((W - contentWidth) * 0.5f, H * 0.32f));
    const updater::UpdateInfo info = updater::getUpdateInfo();
    const std::string title = formatString("Updating to Tarvion %s", info.version.c_str());
    std::string subtitle;
    const int state = updater::updateState();
    switch (state) {
        case updater::UpdateInstalling:
            subtitle = formatString(
                "Tarvion %s is starting and has your profile meanwhile, so nothing can be changed here until it is "
                "up, or until your profile is back if it does not start.",
                info.version.c_str());
            break;
        case updater::UpdateInstalled: subtitle = updater::updateMessage(); break;
        // Any state other than installing or installed, such as a failure, appends
        // `profileHeldNote` when one is set.
        default:
            subtitle = updater::updateMessage();
            if (!app.profileHeldNote.empty()) subtitle += " " + app.profileHeldNote;
            break;
    }
    // Title colour: good when installed, warn when failed, accent otherwise.
    const int pressed = actionCard("updateCover", ImVec4(0.06f, 0.18f, 0.22f, 0.97f),
                                   state == updater::UpdateInstalled ? colGood
                                   : state == updater::UpdateFailed  ? colWarn
                                                                     : colAccent,
                                   title.c_str(), subtitle.c_str(), {"Quit"});
    if (pressed == 0) app.quitRequested = true;
    ImGui::End();
}

namespace {

// Stacks up to four cards in this order: settings notice, update, tutorial done, found games. Each
// card is drawn every frame until its own state says otherwise.
void drawModalCards(App& app) {
    // Said once: the card goes when the player has read it.
    if (!app.settingsNotice.empty()) {
        const int pressed = actionCard("settingsKept", colCard, colWarn, app.settingsNoticeTitle.c_str(),
                                       app.settingsNotice.c_str(), {"OK"});
        // The notice stays until OK clears `settingsNotice`; an empty notice draws no card.
        if (pressed == 0) app.settingsNotice.clear();
    }
    drawUpdateCard(app);
    if (app.showTutorialDone) {
        const int pressed = actionCard("tutDone", colGoodCard, colGood,
                                       "Nice \xE2\x80\x94 that's all there is to it!",
                                       "The real test is the same thing with more rounds, each at a hidden sensitivity.",
                                       {"START THE TEST", "Later"});
        if (pressed == 0) {
            app.showTutorialDone = false;
            openWizard(app, 0);
        } else if (pressed == 1) {
            app.showTutorialDone = false;
        }
    }
    // "Not now" sets this flag and suppresses the found-games card for as long as it stays set.
    if (app.foundGamesNotNow) return;
    const std::vector<int32_t> found = app.shownGameIndices();
    if (found.empty()) return;
    std::string names;
    // Names are joined with a comma and two spaces, then followed by the question.
    for (int32_t index : found) {
        if (!names.empty()) names += ",  ";
        names += gameCatalog()[static_cast<size_t>(index)].name;
    }
    names += ". Show their exact sens in your results?";
    const int pressed = actionCard("foundGames", colGoodCard, colGood, "Games found on your PC",
                                   names.c_str(), {"USE THEM", "Choose", "Not now"});
    // USE THEM marks each found game as the player's. If the selected game is not one of them, it
    // switches to the first found and resets fov to 0 and style to −1. All three choices merge the
    // found games into the known list and save; Choose also opens the wizard at step 0.
    if (pressed == 0) {
        for (int32_t index : found) app.setMyGame(index, true);
        if (!app.isMyGame(app.game)) {
            app.game = found.front();
            app.fov = 0;
            app.style = -1;
        }
        app.mergeKnownGames(found);
        app.saveSettings();
    } else if (pressed == 1) {
        app.mergeKnownGames(found);
        app.saveSettings();
        openWizard(app, 0);
    } else if (pressed == 2) {
        app.mergeKnownGames(found);
        app.saveSettings();
        app.foundGamesNotNow = true;
    }
}

// Length 0 gives 8 rounds, length 2 gives 14, and any other value gives 10.
int roundsOfLength(int32_t length) { return length == 0 ? 8 : length == 2 ? 14 : 10; }

// The card is a fixed 250 high so it lines up with the card drawn beside it. The buttons are
// pinned to its bottom at top + 250 − 16 (padding) − 52 (button height).
void drawHeroCard(App& app, float width) {
    const GameInfo& game = app.currentGame();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    beginCard("hero", ImVec2(width, 250 * s), colInviteCard);
    smallLabel("SENSITIVITY FINDER");
    ImGui::PushFont(fontTitle());
    coloredText(colText, "%s", "Find the sens you aim best with");
    ImGui::PopFont();
    ImGui::PushTextWrapPos(0.0f);
    dimText("%d blind rounds of flicks and tracking, each at a hidden sensitivity. About %.0f minutes.",
            roundsOfLength(app.length), estimateMinutes(app.length));
    ImGui::PopTextWrapPos();
    // cm/360-only games show "Any game" and a cm/360 badge. An unknown sens shows the estimated
    // starting cm/360; otherwise the in-game sens is shown with the game's own decimals.
    const bool cmOnly = game.kind == GameKindCm360;
    drawPillBadge(cmOnly ? "Any game" : game.name, colText);
    ImGui::SameLine(0, 8 * s);
    drawPillBadge(formatString("%.0f DPI", app.dpi).c_str(), colTextDim);
    ImGui::SameLine(0, 8 * s);
    std::string third = cmOnly            ? formatString("%.1f cm/360", app.currentCm360())
                        : app.sensUnknown ? formatString("start ~%.0f cm/360", app.currentCm360())
                                          : "sens " + formatSens(app.sens, game.decimals);
    drawPillBadge(third.c_str(), colTextDim);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top.y + 250 * s - 16 * s - 52 * s));
    if (primaryButton("FIND MY SENSITIVITY", ImVec2(300 * s, 52 * s))) openWizard(app, 0);
    ImGui::SameLine(0, 12 * s);
    if (plainButton("Quick start", ImVec2(150 * s, 52 * s))) openWizard(app, 3);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Skip setup and use the game, DPI and sens shown above.");
    endCard();
}

// Same 250 height as the hero card. With no history it shows a centred placeholder; otherwise it
// shows the newest history row, in the game's units where possible.
void drawLastCard(App& app, float width) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    beginCard("last", ImVec2(width, 250 * s), colCard);
    if (app.history.empty()) {
        smallLabel("YOUR SENS");
        // Icon centre: the horizontal middle of the content area, 74 pixels below the card top.
        const ImVec2 c(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x / 2,
                       top.y + 16 * s + 58 * s);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddCircleFilled(c, 34 * s, withAlpha(colAccent, 0.1f), 48);
        drawIcon(IconTarget, c, 18 * s, withAlpha(colAccent, 0.8f), dl);
        ImGui::Dummy(ImVec2(0, 110 * s));
        const char* hint = "Your best sens shows up here after your first test.";
        const float tw = ImGui::CalcTextSize(hint).x;
        // Centres the hint by (avail − width) / 2, clamped at 0 so over-long text starts at the
        // left edge instead of off-card.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - tw) / 2));
        dimText("%s", hint);
    } else {
        // The row's game is found by scanning the whole catalog for a matching history key; if
        // several match, the last one wins.
        const HistoryEntry& row = app.history.back();
        const GameInfo* game = nullptr;
        for (const GameInfo& g : gameCatalog())
            if (historyGameKey(g) == row.game) game = &g;
        // A value is shown as cm/360 whenever it is one: the game is unknown or has no
        // in-game value, or the row holds no in-game sensitivity (made before calibrating).
        const bool cmUnit = !game || game->kind == GameKindCm360 || row.recommended_sens <= 0;
        ImGui::PushFont(fontSmall());
        dimText("YOUR SENS  \xC2\xB7  %s", cmUnit ? "cm/360" : game->name);
        ImGui::PopFont();
        ImGui::PushFont(fontHero());
        const std::string big = cmUnit ? formatString("%.1f", row.recommended_cm360)
                                       : formatSens(row.recommended_sens, game->decimals);
        coloredText(colAccent, "%s", big.c_str());
        ImGui::PopFont();
        dimText("%.1f cm/360  \xC2\xB7  %.0f DPI", row.recommended_cm360, row.dpi);
        const HistoryEstimate& est = app.cachedHistoryEstimate(row.game);
        // With fewer than two tests for this game, shows the row's confidence and the first ten
        // characters of `when`. Otherwise shows the combined estimate's count and centre.
        if (est.count < 2)
            dimText("%s confidence  \xC2\xB7  %s", row.confidence.c_str(), row.when.substr(0, 10).c_str());
        else
            coloredText(colGood, "Combined from %d tests: %.1f cm/360", static_cast<int>(est.count), est.centre);
        // Pins the 44-high button to the card bottom, the same way as in the hero card.
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top.y + 250 * s - 16 * s - 44 * s));
        if (app.hasResult) {
            if (plainButton("View results", ImVec2(-1, 44 * s))) app.screen = ScreenResults;
        } else if (plainButton("Run a Sens Check", ImVec2(-1, 44 * s))) {
            startSensCheck(app);
        }
    }
    endCard();
}

// Lays out six tiles: one row when `contentWidth` ≥ 1100s, otherwise two rows of three. Tile width
// is (contentWidth − (perRow − 1)·16s) / perRow; at 1000 and s = 1 that is (1000 − 32) / 3 ≈
// 322.7.
void drawTiles(App& app) {
    ImGui::Dummy(ImVec2(0, 6 * s));
    struct Tile {
        const char* id;
        int icon;
        const char* title;
        const char* subtitle;
    };
    static const Tile kTiles[6] = {
        {"check", IconCheck, "Sens Check", "Re-test your best sens blind and get a tweak if needed."},
        {"scope", IconCrosshair, "Scope Check", "Sniper rounds that find your best scoped / ADS sens."},
        {"armory", IconPistol, "Armory", "Guns, skins and maps. Level up to unlock more."},
        {"prac", IconTarget, "Practice", "Free play at your sens. Snipers: right-click to scope."},
        {"hist", IconBarChart, "History", "All your results combined, plus your progress."},
        {"tools", IconSliders, "Tools", "Measure DPI, convert sens, calibrate a game."},
    };
    const bool oneRow = contentWidth >= 1100 * s;
    const int perRow = oneRow ? 6 : 3;
    const float w = (contentWidth - static_cast<float>(perRow - 1) * 16 * s) / static_cast<float>(perRow);
    // 128 high, or as tall as the longest subtitle needs at this width: wrapped to two or
    // three lines in narrow tiles, it would run past the tile's bottom edge.
    float h = 128 * s;
    // Every tile gets the height of the tallest, so a row stays even.
    for (const Tile& t : kTiles) h = std::max(h, iconTileHeight(t.subtitle, w));
    for (int i = 0; i < 6; ++i) {
        if (i % perRow != 0) ImGui::SameLine(0, 16 * s);
        else if (i > 0) ImGui::Dummy(ImVec2(0, 16 * s - ImGui::GetStyle().ItemSpacing.y * 2));
        if (!iconTile(kTiles[i].id, kTiles[i].icon, kTiles[i].title, kTiles[i].subtitle, ImVec2(w, h))) continue;
        // Case numbers follow the order of `kTiles`, so reordering the array means reordering
        // these cases.
        switch (i) {
            case 0: startSensCheck(app); break;
            case 1: startScopeCheck(app); break;
            case 2: app.screen = ScreenArmory; break;
            case 3:
                // Practice uses the current analysis's recommended cm/360 when there is a result,
                // else the current setting's cm/360.
                startPractice(app, app.hasResult ? app.analysis.recommendedCm360 : app.currentCm360(), false);
                break;
            case 4: app.screen = ScreenHistory; break;
            case 5: app.screen = ScreenTools; break;
        }
    }
}

}  // namespace

// Order sets the vertical stacking: header, modal cards, then hero and last card side by side,
// then tiles. The hero card takes floor(62%) of the content width and the last card takes the rest
// minus a 16s gap. At 1000 wide that is 620 and 364.
void drawHomeScreen(App& app) {
    drawHeader(app);
    drawModalCards(app);
    const float heroWidth = std::floor(0.62f * contentWidth);
    drawHeroCard(app, heroWidth);
    ImGui::SameLine(0, 16 * s);
    drawLastCard(app, contentWidth - heroWidth - 16 * s);
    drawTiles(app);
}
