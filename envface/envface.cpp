// envface: the face covered by a highlight texture looked up by its turned normals.
#include "envface/envface.h"

#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/faces.h"
#include "engine/normals.h"
#include "engine/palette.h"
#include "engine/sine.h"
#include "engine/transform.h"
#include "envface/highlight.h"
#include "envface/textured_raster.h"

namespace mask13::envface {

static const Step kStartup[] = {
    SetPalette, BuildSineTable, ClearCloudSeedRow, BuildCloudImage, BuildHighlightTexture,
    ComputeFaceNormals, ComputeVertexNormals, ResetAngles, nullptr};

static const Step kFrame[] = {
    TransformMesh, RotateNormals, ComputeTextureCoords, SortFaces,
    DrawBackground, WaitRetrace, DrawFaces, ShowFrame, StepAngles, nullptr};

const ProgramDesc kProgram = {
    .name = "envface",
    .ownParagraphs = 0x2400,
    .ownWhat = "its program block (147,456 bytes)",
    .blocks = {{0x400, &textureBlock, "the highlight texture (16,384 bytes)"},
               {0x1000, &cloudBlock, "the cloud image (65,536 bytes)"},
               {0x1000, &backBuffer, "the back buffer (65,536 bytes)"}},
    .blockCount = 3,
    .startup = kStartup,
    .frame = kFrame,
    .drawTriangle = DrawTexturedFace,
    .angleSteps = {3, 5, 4},
    .angleCount = 3,
    .normalLength = 64,
    .skipCancellingFace = false,
    .normalStages = 2,
    .depthReference = 90,
    .releasedAtExit = &textureBlock,
};

}  // namespace mask13::envface
