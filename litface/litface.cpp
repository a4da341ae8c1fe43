// litface: the face in smooth light from the turned vertex normals.
#include "litface/litface.h"

#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/driver.h"
#include "engine/faces.h"
#include "engine/normals.h"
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
    "litface",
    0x1F40, "its program block (128,000 bytes)",
    {{0xFA0, &backBuffer, "the back buffer (64,000 bytes)"},
     {0xFA0, &cloudBlock, "the cloud image (64,000 bytes)"}},
    2,
    kStartup,
    kFrame,
    DrawShadedFace,
    {3, 4, 5}, 3,
    128, true, 3,
    90,
    nullptr,
};

}  // namespace mask13::litface
