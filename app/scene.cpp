/*
 * Fills the SceneView the renderer draws behind the UI from the App record. It first sets
 * defaults: a level camera, the chosen colours, the map and skin catalogue rows, the wall-clock
 * time and no gun. One branch per screen then fills in the rest. The round screen gets the camera,
 * the rebuilt render list, debris, gun motion and zoom. The armory gets a spinning gun preview,
 * and every other screen gets a slowly swinging camera. The view keeps pointers into App's
 * renderList and debris, so it is only good while App keeps them.
 */
#include "app/scene.h"

#include <cmath>

#include "core/catalog/armory.h"
#include "core/profile/app.h"

namespace {

// Recoil kicks harder for pistols (sound kind 0) and snipers (kind 2).
float kickFactor(int32_t soundKind) {
    // Any sound kind other than 0 or 2 gets no extra kick.
    if (soundKind == 0) return 1.3f;
    if (soundKind == 2) return 1.9f;
    return 1.0f;
}

// Where the scene behind the menus stands in unattended runs.
constexpr double kStillMenuClock = 20.0;

}  // namespace

SceneView buildSceneView(App& app) {
    SceneView view;
    view.yaw = 0;
    view.pitch = 0;
    view.fov = app.viewFov();
    view.width = app.width;
    view.height = app.height;
    for (int i = 0; i < 3; ++i) {
        view.targetColor[i] = app.flickColor[static_cast<size_t>(i)];
        view.orbColor[i] = app.trackColor[static_cast<size_t>(i)];
    }
    view.dim = 0;
    view.map = &mapCatalog()[static_cast<size_t>(mapIndexById(app.theme))];
    view.skin = &skinCatalog()[static_cast<size_t>(skinIndexById(app.skin))];
    const double wall = app.secondsSinceStart();
    view.time = static_cast<float>(wall);
    view.gunIndex = -1;
    view.armoryPreview = false;
    view.previewScale = 1.0f;
    view.previewOffsetX = 0.3f;
    view.previewYaw = -1.0f;
    view.previewOffsetY = -0.02f;

    if (app.screen == ScreenRound) {
        view.yaw = app.round.yaw;
        view.pitch = app.round.pitch;
        app.round.buildRenderList(app.renderList);
        view.spheres = &app.renderList;
        view.debris = &app.debris;
        // Any phase other than playing, such as between rounds or paused, dims the scene to 0.45.
        view.dim = app.roundPhase == RoundPlaying ? 0.0f : 0.45f;
        const int32_t gun = gunIndexById(app.gun);
        view.gunIndex = gun;
        const float k = kickFactor(gunCatalog()[static_cast<size_t>(gun)].soundKind);
        view.gunSway[0] = app.gunSway[0];
        // The vertical sway drops by 0.012 per unit of recoil, so the gun dips as it kicks.
        view.gunSway[1] = app.gunSway[1] - 0.012f * app.recoil[0];
        // For example, a sniper (k 1.9) at recoil 0.5 gives a kick offset of 0.0285 and a kick
        // angle of 4.75.
        view.gunKick[0] = 0.03f * app.recoil[0] * k;
        view.gunKick[1] = 5.0f * app.recoil[0] * k;
        view.gunRoll = app.gunRoll;
        view.zoom = app.zoom;
        view.muzzleFlash = app.recoil[1];
    } else if (app.screen == ScreenArmory) {
        view.pitch = 3.0;
        view.dim = 0.15f;
        view.armoryPreview = true;
        view.gunIndex = gunIndexById(app.gun);
        // The gun spins at 28 degrees a second, wrapped into 0..360, so 20 s gives 560, which
        // wraps to 200.
        view.previewSpin = static_cast<float>(std::fmod(wall * 28.0, 360.0));
        if (app.bannerMode) {
            // A fixed camera, framed by the picture's aspect.
            view.dim = 0;
            view.previewYaw = 104.0f;
            // A 3:1 picture such as 1500x500 takes the wide framing, while 1600x900 takes the
            // other.
            if (app.width > 2.5 * app.height) {
                view.yaw = -6.0;
                view.previewScale = 0.72f;
                view.previewOffsetX = 0.62f;
                view.previewOffsetY = -0.02f;
            } else {
                view.yaw = -14.0;
                view.previewScale = 1.05f;
                view.previewOffsetX = 0.36f;
                view.previewOffsetY = -0.17f;
            }
        }
    } else {
        // Unattended runs hold the scene behind the menus still, so that what a capture shows
        // does not depend on how long the frames before it took; a player's menus drift.
        const double clock = app.automation ? kStillMenuClock : app.menuClock;
        // This overrides the wall time set above, so time-driven effects hold still as well.
        if (app.automation) view.time = static_cast<float>(kStillMenuClock);
        // The yaw swings within ±14 degrees, and the pitch within 0..4.
        view.yaw = 14.0 * std::sin(0.08 * clock);
        view.pitch = 2.0 + 2.0 * std::sin(0.05 * clock);
        view.dim = 0.35f;
    }
    return view;
}
