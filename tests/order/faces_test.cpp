/*
 * Checks the way from the mesh to the draw calls: the mesh tables, the far-to-near order of the
 * faces, and the triangles handed to the program's draw function. The sorting and drawing tests
 * share one global scene, so each resets it, builds the sine table, transforms the mesh and sorts,
 * in that order, because the sort takes its depths from the transformed vertices. Angles or depths
 * set between these steps choose the order that comes out.
 */
#include <algorithm>
#include <iterator>

#include "engine/faces.h"
#include "engine/scene.h"
#include "engine/sine.h"
#include "engine/transform.h"
#include "litface/litface.h"
#include "tests/oracle/literal_forms.h"
#include "tests/support.h"

namespace mask13::test {
namespace {

TEST(Faces, MeshIndicesAndUnusedWords) {
  // The draw loop uses these indices on the screen vertices, so one of kVertexCount or more would
  // reach past the array.
  for (const MeshFace& f : SceneRecord::faces) {
    EXPECT_LT(f.a, kVertexCount);
    EXPECT_LT(f.b, kVertexCount);
    EXPECT_LT(f.c, kVertexCount);
    EXPECT_EQ(f.unused, 0);
  }
  EXPECT_EQ(SceneRecord::faces[0].a, 0);
  EXPECT_EQ(SceneRecord::faces[0].c, 7);
  EXPECT_EQ(SceneRecord::faces[90].a, 35);
  EXPECT_EQ(SceneRecord::faces[90].c, 29);
  // Mirror symmetry of the vertex list, and vertex 73 alone on the mirror plane.
  const int pairs[][2] = {{0, 5}, {1, 4}, {2, 3}, {6, 11}, {26, 27}, {36, 50}, {49, 63},
                          {64, 65}, {66, 67}, {68, 71}, {72, 74}, {81, 82}};
  for (const auto& p : pairs) {
    const MeshVertex& a = SceneRecord::vertices[p[0]];
    const MeshVertex& b = SceneRecord::vertices[p[1]];
    EXPECT_EQ(a.x, -b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
  }
  int onPlane = 0;
  for (const MeshVertex& v : SceneRecord::vertices) onPlane += v.x == 0;
  EXPECT_EQ(onPlane, 1);
  EXPECT_EQ(SceneRecord::vertices[73].y, -30);
}

TEST(Faces, OrderAtAnglesZeroFarthestFirst) {
  ResetLoadState(litface::kProgram);
  BuildSineTable();
  TransformMesh();
  SortFaces();
  EXPECT_EQ(scene.faceKeys[72], -24);
  EXPECT_EQ(scene.faceKeys[73], -24);
  // Faces 72 and 73 tie at -24, the largest key, so the lower index leads; face 43 with -158 comes
  // last.
  EXPECT_EQ(scene.drawOrder[0], 72);
  EXPECT_EQ(scene.drawOrder[1], 73);
  EXPECT_EQ(scene.drawOrder[90], 43);
  EXPECT_EQ(scene.faceKeys[43], -158);
  bool seen[kFaceCount] = {};
  for (int n = 0; n < kFaceCount; ++n) {
    ASSERT_FALSE(seen[scene.drawOrder[n]]) << "a permutation of the faces";
    seen[scene.drawOrder[n]] = true;
    if (n) {
      const int16_t before = scene.faceKeys[scene.drawOrder[n - 1]];
      const int16_t now = scene.faceKeys[scene.drawOrder[n]];
      EXPECT_GE(before, now);
      if (before == now) {
        EXPECT_LT(scene.drawOrder[n - 1], scene.drawOrder[n]) << "ties by index";
      }
    }
  }
}

// SortFaces starts from the order the last frame left. Whatever that order
// was, this frame's comes out as bubble passes from 0..90 leave it: by
// falling key, ties by index.
TEST(Faces, TiesKeepIndexOrderWhateverTheLastFrameDid) {
  ResetLoadState(litface::kProgram);
  BuildSineTable();
  struct Case {
    const char* depths;
    int16_t (*z)(int vertex);
  };
  // So few depths make many keys equal: the second case gives -30 to even and 30 to odd vertices,
  // the third -10, 0 and 10 in turn.
  const Case cases[] = {
      {"every face at one depth", [](int) { return int16_t(7); }},
      {"two depths", [](int v) { return int16_t(v % 2 ? 30 : -30); }},
      {"three depths", [](int v) { return int16_t(v % 3 * 10 - 10); }},
  };
  for (const Case& c : cases) {
    // The last frame: the mesh turned, its order far from 0..90.
    scene.angles = {33, 120, 250};
    TransformMesh();
    SortFaces();
    // Had the last frame left index order, ties would come out by index even from a sort that just
    // kept what it found, and the case would prove nothing.
    ASSERT_FALSE(std::is_sorted(std::begin(scene.drawOrder), std::end(scene.drawOrder)));

    // The depths go in after TransformMesh, so that SortFaces makes its keys from them and not
    // from the turned mesh.
    for (int i = 0; i < kVertexCount; ++i) scene.viewVertices[i].z = c.z(i);
    SortFaces();
    uint16_t bubbled[kFaceCount];
    for (int i = 0; i < kFaceCount; ++i) bubbled[i] = uint16_t(i);
    // Takes the keys SortFaces has just made. When all are equal no pass swaps anything, so the
    // expected order is 0..90 itself.
    oracle::OrderByBubblePasses(scene.faceKeys, bubbled, kFaceCount);
    for (int n = 0; n < kFaceCount; ++n)
      ASSERT_EQ(scene.drawOrder[n], bubbled[n]) << c.depths << ", place " << n;
  }
}

// Records every triangle the draw loop hands over.
std::vector<std::array<const ScreenVertex*, 3>> handed;
// Keeps addresses and not coordinates, so that two vertices at the same screen position can still
// be told apart.
void Record(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  handed.push_back({&a, &b, &c});
}

TEST(Faces, DrawLoopHandsEveryFaceFarToNearWithItsCornersInOrder) {
  // A copy, so that litface's own description keeps its draw function for the other tests.
  ProgramDesc recording = litface::kProgram;
  recording.drawTriangle = Record;
  ResetLoadState(recording);
  BuildSineTable();
  scene.angles = {33, 120, 250};
  TransformMesh();
  SortFaces();
  // The list is global and outlives a run; triangles left from an earlier one would spoil the
  // count and the places.
  handed.clear();
  DrawFaces();
  ASSERT_EQ(handed.size(), size_t(kFaceCount));
  bool used[kVertexCount] = {};
  for (int n = 0; n < kFaceCount; ++n) {
    const MeshFace& face = SceneRecord::faces[scene.drawOrder[n]];
    EXPECT_EQ(handed[n][0], &scene.screenVertices[face.a]);
    EXPECT_EQ(handed[n][1], &scene.screenVertices[face.b]);
    EXPECT_EQ(handed[n][2], &scene.screenVertices[face.c]);
    // The distance from the start of screenVertices is the vertex's index.
    for (const ScreenVertex* v : handed[n]) used[v - scene.screenVertices] = true;
  }
  const int neverDrawn[] = {38, 39, 42, 43, 44, 45, 46, 47, 48, 49, 52, 53,
                            56, 57, 58, 59, 60, 61, 62, 63, 77, 78};
  for (int v : neverDrawn) EXPECT_FALSE(used[v]) << "vertex " << v;
  int drawn = 0;
  for (bool u : used) drawn += u;
  // Closes the list from the other side: 22 vertices are named, and one more left undrawn would
  // lower the count.
  EXPECT_EQ(drawn, kVertexCount - int(std::size(neverDrawn)));
}

}  // namespace
}  // namespace mask13::test
