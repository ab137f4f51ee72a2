// The texts of the "Symmetry Options" window: the window names of its
// controls (set by its panel file), its undo steps and its messages.
#pragma once

namespace QvSymPlanesNames {

// Lists.
constexpr const char* kPlanesList = "planeslist";
constexpr const char* kWarpsList = "warpslist";
// Float spin controls.
constexpr const char* kPosX = "posx";
constexpr const char* kPosY = "posy";
constexpr const char* kPosZ = "posz";
constexpr const char* kNormalX = "normalx";
constexpr const char* kNormalY = "normaly";
constexpr const char* kNormalZ = "normalz";
constexpr const char* kRadius = "radius";
// Check boxes.
constexpr const char* kWarpCreate = "warp_create";
constexpr const char* kWarpEnabled = "warp_enabled";
// The falloff curve and the control shown and hidden with it.
constexpr const char* kFalloff = "falloff";
constexpr const char* kFalloffText = "ftext";
// Buttons.
constexpr const char* kDone = "done";
constexpr const char* kDuplicate = "duplicate";
constexpr const char* kRename = "rename";
constexpr const char* kDelete = "delete";
constexpr const char* kMove = "move";
constexpr const char* kLookAt = "lookat";
constexpr const char* kAlign = "align";
constexpr const char* kWarpRename = "warp_rename";
constexpr const char* kWarpDelete = "warp_delete";
constexpr const char* kReset = "reset";

// Undo steps.
constexpr const char* kStepName = "Symmetry Options";
constexpr const char* kAddWarpStep = "Add Warp";

// Message boxes and text dialogs.
constexpr const char* kCaption = "Qorvane";
constexpr const char* kCopySuffix = "_copy";
constexpr const char* kNoDeleteReadOnly = "You cannot delete a readonly symmetry plane.";
constexpr const char* kNoRenameReadOnly = "You cannot rename a readonly symmetry plane.";
constexpr const char* kRenamePlanePrompt = "Rename symmetry plane to";
constexpr const char* kRenameWarpPrompt = "Rename warp to";
constexpr const char* kNoVertexSelected = "No vertex selected!";
constexpr const char* kTwoVerticesNeeded = "There must be two vertices selected!";
constexpr const char* kZeroNormal =
    "The plane's normal cannot be (0, 0, 0): the plane was left as it was.";

}  // namespace QvSymPlanesNames
