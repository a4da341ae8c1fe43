// litface: the face in smooth light from the turned vertex normals.
#include "litface/litface.h"

#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/driver.h"
#include "engine/faces.h"
#include "engine/normals.h"
#include "engine/palette.h"
#include "engine/shaded_raster.h"
#include "engine/sine.h"
#include "engine/transform.h"
#include "litface/light.h"

namespace mask13::litface {

static const Step kStartup[] = {
    SetPalette, BuildSineTable, ClearCloudSeedRow, BuildCloudImage,
    ComputeFaceNormals, ComputeVertexNormals, ResetAngles, nullptr};

static const Step kFrame[] = {
    TransformMesh, RotateNormals, ComputeLightIntensity, SortFaces,
    DrawBackground, WaitRetrace, DrawFaces, ShowFrame, StepAngles, nullptr};

const ProgramDesc kProgram = {
    .name = "litface",
    .ownParagraphs = 0x1F40,
    .ownWhat = "its program block (128,000 bytes)",
    .blocks = {{0xFA0, &backBuffer, "the back buffer (64,000 bytes)"},
               {0xFA0, &cloudBlock, "the cloud image (64,000 bytes)"}},
    .blockCount = 2,
    .startup = kStartup,
    .frame = kFrame,
    .drawTriangle = DrawShadedFace,
    .angleSteps = {3, 4, 5},
    .angleCount = 3,
    .normalLength = 128,
    .skipCancellingFace = true,
    .normalStages = 3,
    .depthReference = 90,
    .releasedAtExit = nullptr,
};

}  // namespace mask13::litface
