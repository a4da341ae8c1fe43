// depthface: the face shaded by depth, turning about two axes.
#include "depthface/depthface.h"

#include "depthface/depth_transform.h"
#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/faces.h"
#include "engine/palette.h"
#include "engine/shaded_raster.h"
#include "engine/sine.h"
#include "engine/transform.h"

namespace mask13::depthface {

static const Step kStartup[] = {
    SetPalette, BuildSineTable, ClearCloudSeedRow, BuildCloudImage, ResetAngles, nullptr};

// The retrace wait follows the transfer here, not the background copy.
static const Step kFrame[] = {
    TransformMesh, SortFaces, DrawBackground, DrawFaces, ShowFrame, WaitRetrace,
    StepAngles, nullptr};

const ProgramDesc kProgram = {
    .name = "depthface",
    .ownParagraphs = 0x1F40,
    .ownWhat = "its program block (128,000 bytes)",
    .blocks = {{0xFA0, &backBuffer, "the back buffer (64,000 bytes)"},
               {0xFA0, &cloudBlock, "the cloud image (64,000 bytes)"}},
    .blockCount = 2,
    .startup = kStartup,
    .frame = kFrame,
    .drawTriangle = DrawShadedFace,
    .angleSteps = {3, 4, 0},
    .angleCount = 2,
    .normalLength = 0,  // the vertex normals are never made
    .skipCancellingFace = false,
    .normalStages = 0,
    .depthReference = 140,
    .releasedAtExit = nullptr,
};

}  // namespace mask13::depthface
