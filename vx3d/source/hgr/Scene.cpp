/*
 * Loads a binary scene file into a node tree, and offers scene-wide operations on it: per-frame
 * animation and particle update, merging, removal of leaf lights and cameras, bounds and hierarchy
 * printing. The loading constructor reads the fog and then the sections in a fixed order,
 * separated by check ids that count up from FIRST_CHECK_ID. Loader holds the per-load lists; nodes
 * are appended in reading order, so a node's position serves as its index for parent and bone
 * references. Only after every section is read are the nodes linked, the bones connected, a
 * nearest light given to each mesh, and the user properties applied.
 */
#include "hgr/Scene.h"

#include <cmath>
#include <limits>

#include "gr/BaseTexture.h"
#include "gr/CubeTexture.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/Camera.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Dummy.h"
#include "hgr/Light.h"
#include "hgr/LightSorter.h"
#include "hgr/Lines.h"
#include "hgr/Mesh.h"
#include "hgr/ParticleSystem.h"
#include "hgr/ResourceManager.h"
#include "hgr/SceneInputStream.h"
#include "hgr/SceneOutputStream.h"
#include "hgr/TimeStep.h"
#include "hgr/Visual.h"
#include "io/ByteArrayInputStream.h"
#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "io/PropertyParser.h"
#include "io/RootedPath.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// The first id readId expects. Each of the ten readId calls in the constructor raises it by one,
// so the file carries FIRST_CHECK_ID through FIRST_CHECK_ID + 9.
constexpr int FIRST_CHECK_ID = 0x12345600;
// The smallest node record: name length, transform, flags and parent index.
constexpr int NODE_RECORD_BYTES = 2 + 48 + 4 + 4;

// Every load error becomes an io::DataCorruptedException with a formatted message. Because it is
// noreturn, callers need no code after a failed check.
template <class... Args>
[[noreturn]] void fail(const char* pattern, const Args&... arguments) {
  lang::throwError(io::DataCorruptedException(lang::Format(pattern, arguments...)));
}

// An empty folder argument means the parent of the scene file's own path.
lang::String chooseFolder(const lang::String& argument, const lang::String& fileName) {
  if (argument.length() > 0) {
    return argument;
  }
  return io::PathName(fileName).parent().toString();
}

// Texture, shader and particle names come from the file: they must stay inside the
// folder they are named in, whatever the file says.
lang::String nameInFolder(const lang::String& fileName, const char* what,
                          const lang::String& folder, const lang::String& name) {
  // The name is checked on its own, before it is joined to the folder. A refused name throws with
  // the file, the kind of resource, the name and the folder.
  if (!io::isNameInsideRoot(name)) {
    fail("Failed to load scene \"{0}\". Invalid {1} name \"{2}\": it must stay inside \"{3}\".",
         fileName, what, name, folder);
  }
  return io::pathUnderRoot(folder, name);
}

// The node classes that getBoundBox treats as visuals and casts to Visual.
bool isDrawable(Node::NodeClassId id) {
  return id == Node::NODE_LINES || id == Node::NODE_MESH || id == Node::NODE_VISUAL ||
         id == Node::NODE_PARTICLESYSTEM;
}

bool holdsParticleSystem(const Node* root) {
  // next(root) walks the subtree depth first, root included, and stops at the first particle
  // system found.
  for (const Node* node = root; node; node = node->next(root)) {
    if (node->classId() == Node::NODE_PARTICLESYSTEM) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The lists of one load, in reading order; a node's place in the node list is its index
// for parent and bone references.
class Scene::Loader {
 public:
  // The pointers refer to the scene and to locals of the loading constructor, so a Loader lives
  // only for the duration of that constructor.
  Loader(Scene* scene, gr::Context* context, const lang::String& fileName,
         ResourceManager* resources, SceneInputStream* in)
      : scene(scene), context(context), fileName(fileName), resources(resources), in(in) {}

  // Each method reads one section and must run in the constructor's order: materials index the
  // textures, primitives index the materials, and meshes index the primitives read before them.
  void readTextures();
  void readMaterials();
  void readPrimitives();
  void readMeshes();
  void readCameras();
  void readLights();
  void readDummies();
  void readLineSets();
  void readPlainNodes();
  void readAnimations();
  void linkHierarchy();
  void connectBones();
  void giveMeshesLights();
  void applyProperties(const lang::String& textureFolderArgument,
                       const lang::String& shaderFolderArgument);

  Scene* scene;
  gr::Context* context;
  lang::String fileName;
  ResourceManager* resources;
  SceneInputStream* in;
  // Left empty here and set by the constructor before any section that joins names to them is
  // read.
  lang::String textureFolder;
  lang::String shaderFolder;
  lang::String particleFolder;

  lang::Array<lang::Ptr<gr::BaseTexture> > textures;
  lang::Array<lang::Ptr<gr::Shader> > materials;
  lang::Array<lang::Ptr<gr::Primitive> > primitives;
  // Nodes, names and parents are parallel lists of equal length that readNode extends together;
  // index i in each describes the same node.
  lang::Array<lang::Ptr<Node> > nodes;
  lang::Array<lang::String> names;
  lang::Array<int> parents;
  // The bones of all meshes, flattened in reading order. meshBones holds each mesh's count, so
  // connectBones can consume this list in sequence.
  lang::Array<MeshBone> bones;
  lang::Array<MeshBoneCount> meshBones;

 private:
  void readNode(Node* node) { Scene::readNode(in, node, parents, names, nodes); }
  // Passes the smallest byte size of one item of the section to the stream's count reader.
  int readCount(const char* what, int minimumBytes) { return in->readCount(what, minimumBytes); }
};

void Scene::Loader::readTextures() {
  // Six bytes is an empty name's 2-byte length plus the 4-byte type.
  const int count = readCount("texture", 6);
  for (int i = 0; i < count; ++i) {
    const lang::String path = nameInFolder(fileName, "texture", textureFolder, in->readUTF());
    const int type = in->readInt();
    // Type 0 is a plain texture and 1 a cube texture; any other value stops the load.
    if (type != 0 && type != 1) {
      fail("Failed to load scene \"{0}\". Invalid texture type (\"{1}\" type was {2})", fileName,
           path, type);
    }
    // Both kinds go into one list through their common base, because materials refer to textures
    // by this index alone.
    textures.add(type == 1 ? static_cast<gr::BaseTexture*>(resources->getCubeTexture(path))
                           : static_cast<gr::BaseTexture*>(resources->getTexture(path)));
  }
}

void Scene::Loader::readMaterials() {
  // Eleven bytes is two empty names (2 + 2), the 4-byte flags and three 1-byte parameter counts.
  const int count = readCount("material", 11);
  for (int i = 0; i < count; ++i) {
    const lang::String name = in->readUTF();
    const lang::String shaderName = in->readUTF();
    const int flags = in->readInt();
    lang::Ptr<gr::Shader> shader =
        resources->getShader(nameInFolder(fileName, "shader", shaderFolder, shaderName), flags);
    shader->setName(name);
    const int textureParameters = in->readByte();
    for (int k = 0; k < textureParameters; ++k) {
      const lang::String parameter = in->readUTF();
      const int index = in->readShort();
      // Every texture has already been read, so the index is checked against the complete list.
      if (index < 0 || index >= textures.size()) {
        fail("Failed to load scene \"{0}\". Invalid texture index ({1}) in material \"{2}\"",
             fileName, index, name);
      }
      shader->setTexture(parameter.c_str(), textures[index]);
    }
    const int vectorParameters = in->readByte();
    for (int k = 0; k < vectorParameters; ++k) {
      const lang::String parameter = in->readUTF();
      shader->setVector(parameter.c_str(), in->readFloat4());
    }
    const int floatParameters = in->readByte();
    for (int k = 0; k < floatParameters; ++k) {
      const lang::String parameter = in->readUTF();
      shader->setFloat(parameter.c_str(), in->readFloat());
    }
    // Its place in this list is the index primitives use.
    materials.add(shader);
  }
}

void Scene::Loader::readPrimitives() {
  const int count = readCount("primitive", 10);
  for (int i = 0; i < count; ++i) {
    // If readPrimitive leaves this unset, -1 fails the range check below.
    int material = -1;
    lang::Ptr<gr::Primitive> primitive = in->readPrimitive(context, &material);
    if (material < 0 || material >= materials.size()) {
      fail("Failed to load scene \"{0}\". Invalid material index ({1}), maximum is {2}.", fileName,
           material, materials.size());
    }
    primitive->setShader(materials[material]);
    primitives.add(primitive);
  }
}

void Scene::Loader::readMeshes() {
  // The eight extra bytes are the primitive count and the bone count, 4 bytes each.
  const int count = readCount("mesh", NODE_RECORD_BYTES + 8);
  for (int k = 0; k < count; ++k) {
    lang::Ptr<Mesh> mesh = new Mesh;
    readNode(mesh);
    const int primitiveCount = readCount("mesh primitive", 4);
    for (int i = 0; i < primitiveCount; ++i) {
      const int index = in->readInt();
      if (index < 0 || index >= primitives.size()) {
        fail("Failed to load scene \"{0}\". Invalid primitive index ({1}) in primitive {2}.",
             fileName, index, k);
      }
      mesh->addPrimitive(primitives[index]);
    }
    // Each bone takes a 4-byte node index plus a 3x4 float matrix (12 floats, 48 bytes).
    const int boneCount = readCount("bone", 4 + 48);
    for (int i = 0; i < boneCount; ++i) {
      MeshBone bone;
      // Not checked here: the bone may name a camera, light or other node read in a later section,
      // so connectBones checks it once every node is known.
      bone.nodeIndex = in->readInt();
      bone.boneTransform = in->readFloat3x4();
      bones.add(bone);
    }
    meshBones.add(MeshBoneCount{mesh, boneCount});
    // Called after all primitives are added, so the bound covers them all.
    mesh->computeBound();
  }
}

void Scene::Loader::readCameras() {
  // Twelve bytes is the front plane, back plane and field of view, one float each.
  const int count = readCount("camera", NODE_RECORD_BYTES + 12);
  for (int i = 0; i < count; ++i) {
    lang::Ptr<Camera> camera = new Camera;
    readNode(camera);
    const float front = in->readFloat();
    const float back = in->readFloat();
    const float fov = in->readFloat();
    // Written so that a value that is not a number fails too.
    if (!(front >= SceneOutputStream::MIN_FRONT && front <= back &&
          back <= SceneOutputStream::MAX_BACK)) {
      fail("Failed to load scene \"{0}\". Invalid front/back plane ({1}/{2}) in \"{3}\".", fileName,
           front, back, camera->name());
    }
    if (!(fov >= SceneOutputStream::MIN_FOV && fov <= SceneOutputStream::MAX_FOV)) {
      fail("Failed to load scene \"{0}\". Invalid horizontal field-of-view ({1}) in \"{2}\".",
           fileName, fov, camera->name());
    }
    camera->setFront(front);
    camera->setBack(back);
    // The file's angle is the horizontal one.
    camera->setHorizontalFov(fov);
  }
}

void Scene::Loader::readLights() {
  // Thirty-seven bytes is the colour (12), six floats (24) and the 1-byte type.
  const int count = readCount("light", NODE_RECORD_BYTES + 37);
  for (int i = 0; i < count; ++i) {
    lang::Ptr<Light> light = new Light;
    readNode(light);
    const math::float3 colour = in->readFloat3();
    // These two floats are read only to keep the stream in step and are discarded.
    in->readFloat();
    in->readFloat();
    const float attenStart = in->readFloat();
    const float attenEnd = in->readFloat();
    // The colour must be finite, but the attenuation values are refused only when NaN, so
    // infinities pass.
    if (!colour.finite() || std::isnan(attenStart) || std::isnan(attenEnd)) {
      fail("Failed to load scene \"{0}\". Light colour or attenuation invalid in object \"{1}\".",
           fileName, light->name());
    }
    light->setColor(colour);
    light->setFarAttenStart(attenStart);
    light->setFarAttenEnd(attenEnd);
    const float inner = in->readFloat();
    if (!(inner >= 0.f && inner <= SceneOutputStream::MAX_CONE)) {
      fail("Failed to load scene \"{0}\". Light inner cone ({1}) invalid in object \"{2}\".",
           fileName, inner, light->name());
    }
    light->setInnerCone(inner);
    const float outer = in->readFloat();
    if (!(outer >= 0.f && outer <= SceneOutputStream::MAX_CONE)) {
      fail("Failed to load scene \"{0}\". Light outer cone ({1}) invalid in object \"{2}\".",
           fileName, outer, light->name());
    }
    light->setOuterCone(outer);
    const int type = in->readByte();
    if (type < Light::TYPE_DIRECT || type > Light::TYPE_SPOT) {
      fail("Failed to load scene \"{0}\". Light type ({1}) invalid in object \"{2}\".", fileName,
           type, light->name());
    }
    light->setType(Light::Type(type));
  }
}

void Scene::Loader::readDummies() {
  // Twenty-four bytes is the two corners of the box, three floats each.
  const int count = readCount("dummy", NODE_RECORD_BYTES + 24);
  for (int i = 0; i < count; ++i) {
    lang::Ptr<Dummy> dummy = new Dummy;
    readNode(dummy);
    const math::float3 minimum = in->readFloat3();
    const math::float3 maximum = in->readFloat3();
    dummy->setBox(minimum, maximum);
  }
}

void Scene::Loader::readLineSets() {
  // The eight extra bytes are the line count and the path count.
  const int count = readCount("line set", NODE_RECORD_BYTES + 8);
  for (int i = 0; i < count; ++i) {
    lang::Ptr<Lines> lines = new Lines(context, "lines-alpha");
    readNode(lines);
    const int lineCount = in->readInt();
    const int pathCount = in->readInt();
    if (lineCount < 0 || pathCount < 0 || lineCount > SceneOutputStream::MAX_LINES ||
        pathCount > SceneOutputStream::MAX_LINES || pathCount > lineCount) {
      fail("Failed to load scene \"{0}\". Invalid line/path count ({1}/{2})", fileName, lineCount,
           pathCount);
    }
    // Path bytes are spread over the lines. Example: 10 lines and 5 paths give 24 + 8*5/10 = 28
    // bytes a line, 280 in all. Integer division rounds down, so 3 lines and 2 paths give 29 a
    // line, 87 in all, against the 88 the data actually takes.
    in->checkCount("line", lineCount, 24 + (lineCount > 0 ? 8 * pathCount / lineCount : 0));
    lines->reserve(lineCount, pathCount);
    // The file stores no line colour, so every line is drawn opaque white.
    const math::float4 white(1.f, 1.f, 1.f, 1.f);
    for (int k = 0; k < lineCount; ++k) {
      const math::float3 start = in->readFloat3();
      const math::float3 end = in->readFloat3();
      lines->addLine(start, end, white);
    }
    for (int k = 0; k < pathCount; ++k) {
      const int first = in->readInt();
      const int second = in->readInt();
      lines->addPath(first, second);
    }
    lines->computeBound();
  }
}

void Scene::Loader::readPlainNodes() {
  const int count = readCount("node", NODE_RECORD_BYTES);
  for (int i = 0; i < count; ++i) {
    lang::Ptr<Node> node = new Node;
    readNode(node);
  }
}

void Scene::Loader::readAnimations() {
  const int count = readCount("transform animation", 6);
  // Attached to the scene before any check, and also when the count is zero.
  lang::Ptr<TransformAnimationSet> set = new TransformAnimationSet(count);
  scene->setTransformAnimations(set);
  // A scene with nodes but no animations is a scene without animation.
  if (nodes.size() > 0 && count > 0 && count != nodes.size()) {
    fail(
        "Failed to load scene \"{0}\". Transform animation count ({1}) does not match node count "
        "({2}).",
        fileName, count, nodes.size());
  }
  for (int i = 0; i < count; ++i) {
    const lang::String name = in->readUTF();
    // The i-th animation must carry the i-th node's name, in reading order. With no nodes, names
    // are not checked.
    if (nodes.size() > 0 && name != names[i]) {
      fail(
          "Failed to load scene \"{0}\". Transform animation ({1}) does not match node name "
          "({2}).",
          fileName, name, names[i]);
    }
    // Stored by name; applyAnimations finds each node's animation by its name.
    set->put(name, in->readTransformAnimation());
  }
}

void Scene::Loader::linkHierarchy() {
  const int count = nodes.size();
  for (int i = 0; i < count; ++i) {
    // Any negative parent means the scene itself. Only indices past the end are refused.
    if (parents[i] >= count) {
      fail("Failed to load scene \"{0}\". Invalid node parent index ({1}) in \"{2}\".", fileName,
           parents[i], names[i]);
    }
  }
  // Each node's ancestor chain is walked once: 1 marks a chain being walked, 2 a node
  // whose chain is known to end at the scene.
  lang::Array<char> state;
  state.resize(count, 0);
  for (int i = 0; i < count; ++i) {
    int k = i;
    // Marks the chain until it ends at the scene, at a node already known to be good, or at a node
    // marked in this same walk. For example, parents [1, 0] walk 0, then 1, then back to 0, which
    // is still marked 1, so the load fails.
    while (k >= 0 && state[k] == 0) {
      state[k] = 1;
      k = parents[k];
    }
    if (k >= 0 && state[k] == 1) {
      fail("Failed to load scene \"{0}\". Node \"{1}\" is its own ancestor.", fileName, names[k]);
    }
    // Stops at the first node not marked in this walk, so every later walk halts at these nodes
    // and the whole pass stays linear.
    for (k = i; k >= 0 && state[k] == 1; k = parents[k]) {
      state[k] = 2;
    }
  }
  // Linking a node that already has children makes linkTo check, from the new parent up,
  // that the parent is not among its descendants; in file order (meshes before the plain
  // nodes they hang from, say) that check climbs a long chain for every node. Linking
  // parents before their children keeps every check empty, and linking each parent's
  // children in file order keeps the child order file order gives. Index count stands
  // for the scene.
  lang::Array<int> firstChild;
  firstChild.resize(count + 1, -1);
  lang::Array<int> nextSibling;
  nextSibling.resize(count, -1);
  // Walking backward and pushing to the front leaves each list in ascending file order. For
  // example, children 5 and then 2 of node 0 leave firstChild[0] = 2 and nextSibling[2] = 5.
  for (int i = count - 1; i >= 0; --i) {
    const int parent = parents[i] < 0 ? count : parents[i];
    nextSibling[i] = firstChild[parent];
    firstChild[parent] = i;
  }
  lang::Array<int> queue;
  queue.add(count);
  // The queue grows while it is read. With no cycles, each node enters it once, after its parent,
  // so the queue holds count + 1 entries in the end.
  for (int q = 0; q < queue.size(); ++q) {
    const int parent = queue[q];
    Node* parentNode = parent == count ? static_cast<Node*>(scene) : nodes[parent].ptr();
    for (int child = firstChild[parent]; child >= 0; child = nextSibling[child]) {
      nodes[child]->linkTo(parentNode);
      queue.add(child);
    }
  }
}

void Scene::Loader::connectBones() {
  // Advances through the flat bone list in the same mesh order readMeshes used, so each mesh takes
  // exactly the bones it declared.
  int next = 0;
  for (int m = 0; m < meshBones.size(); ++m) {
    Mesh* mesh = meshBones[m].mesh;
    for (int i = 0; i < meshBones[m].boneCount; ++i) {
      const MeshBone& bone = bones[next++];
      if (bone.nodeIndex < 0 || bone.nodeIndex >= nodes.size()) {
        fail("Failed to load scene \"{0}\". Invalid bone index ({1}) in \"{2}\".", fileName,
             bone.nodeIndex, mesh->name());
      }
      mesh->addBone(nodes[bone.nodeIndex], bone.boneTransform);
    }
  }
}

void Scene::Loader::giveMeshesLights() {
  LightSorter sorter;
  // Runs after linkHierarchy, so only lights linked under the scene are found.
  sorter.collectLights(scene);
  if (sorter.size() == 0) {
    return;
  }
  // One walk gives every mesh centre its world position: a world transform per mesh
  // would climb its chain of ancestors each time. Each query stands alone, so the order
  // the meshes are served in changes no answer.
  scene->walkTransforms(math::float3x4(1.f), [&sorter](Node* node, const math::float3x4& world) {
    if (node->classId() != NODE_MESH) {
      return;
    }
    Mesh* mesh = static_cast<Mesh*>(node);
    // The centre of the mesh's local bounding box, moved into world space.
    const math::float3 centre = world.transform((mesh->boundBoxMin() + mesh->boundBoxMax()) * 0.5f);
    const lang::Array<Light*>& nearest = sorter.getLightsByDistance(centre, 8);
    if (nearest.size() > 0) {
      // Only the first light of the returned list is given to the mesh. A mesh gets none if the
      // list is empty.
      mesh->addLight(nearest[0]);
    }
  });
}

void Scene::Loader::applyProperties(const lang::String& textureFolderArgument,
                                    const lang::String& shaderFolderArgument) {
  UserPropertySet* properties = scene->userProperties();
  // A scene without user properties gets no perspective settings, billboards or particle systems.
  if (!properties) {
    return;
  }
  // The nodes as they stand before any particle system is attached: an attached system
  // is not visited, so a property text under its name cannot attach systems without end.
  lang::Array<Node*> walk;
  for (Node* node = scene; node; node = node->next(scene)) {
    walk.add(node);
  }
  io::PropertyParser parser;
  for (int i = 0; i < walk.size(); ++i) {
    Node* node = walk[i];
    // Each node's own property text is parsed under the node's name.
    parser.reset(properties->get(node->name()), node->name());
    if (node->classId() == NODE_MESH) {
      Mesh* mesh = static_cast<Mesh*>(node);
      if (parser.hasKey("perspectivecorrection")) {
        const float level = parser.getFloat("perspectivecorrection");
        // Truncation toward zero must land in 0..100.
        if (!(level > -1.f && level < 101.f)) {
          fail(
              "Failed parse PerspectiveCorrection=<level 0-100> User Property field from object "
              "\"{0}\" in scene \"{1}\"",
              node->name(), scene->name());
        }
        for (int p = 0; p < mesh->primitives(); ++p) {
          mesh->getPrimitive(p)->setPerspectiveCorrection(int(level));
        }
      }
      if (parser.hasKey("billboard")) {
        mesh->setBillBoard(true);
      }
    }
    // Read for every node, but used only when a particle system is attached.
    const float delay = parser.hasKey("time") ? parser.getFloat("time") : 0.f;
    if (parser.hasKey("particle")) {
      // The name is confined to the particle folder before ".prs" is appended.
      lang::String name =
          nameInFolder(fileName, "particle system", particleFolder, parser.getString("particle"));
      name += ".prs";
      lang::Ptr<ParticleSystem> system =
          resources->getParticleSystem(name, textureFolderArgument, shaderFolderArgument);
      system->setDelay(delay);
      // The system hangs under the property's node. It was not in the walk list, so it is not
      // visited in turn.
      system->linkTo(node);
    }
  }
}

Scene::Scene() {
  setClassId(NODE_SCENE);
}

Scene::Scene(gr::Context* context, const lang::String& fileName, ResourceManager* resourceManager,
             const lang::String& textureFolder, const lang::String& shaderFolder,
             const lang::String& particleFolder)
    : Scene() {
  setName(fileName);
  // A null manager falls back to the default manager for the context.
  ResourceManager* resources =
      resourceManager ? resourceManager : DefaultResourceManager::get(context);

  io::FileInputStream file(fileName);
  io::ByteArrayInputStream memory(file, io::ByteArrayInputStream::KnownLength());
  SceneInputStream in(&memory);
  // Checked before any section is read, so a file for another platform fails at once.
  if (in.platform() != context->platform()) {
    fail("Cannot load scene file {0}, invalid platform (file:{1}, current:{2})", fileName,
         gr::Context::getString(in.platform()), context->platformString());
  }

  Loader loader(this, context, fileName, resources, &in);
  loader.textureFolder = chooseFolder(textureFolder, fileName);
  loader.shaderFolder = chooseFolder(shaderFolder, fileName);
  loader.particleFolder = chooseFolder(particleFolder, fileName);

  // The fog comes before the first check id.
  const int fogType = in.readByte();
  const float fogStart = in.readFloat();
  const float fogEnd = in.readFloat();
  const math::float3 fogColour = in.readFloat3();
  setFog(fogType, fogStart, fogEnd, fogColour);

  int id = FIRST_CHECK_ID;
  readId(&in, id);
  loader.readTextures();
  loader.readMaterials();
  readId(&in, id);
  loader.readPrimitives();
  readId(&in, id);
  loader.readMeshes();
  readId(&in, id);
  loader.readCameras();
  readId(&in, id);
  loader.readLights();
  readId(&in, id);
  loader.readDummies();
  readId(&in, id);
  loader.readLineSets();
  readId(&in, id);
  loader.readPlainNodes();
  readId(&in, id);
  loader.readAnimations();
  readId(&in, id);
  // The user properties follow the last check id, and no id comes after them.
  setUserProperties(in.readUserPropertySet(this));

  // Linking must come first: giveMeshesLights needs world transforms, and applyProperties walks
  // only linked nodes. Particle systems attach last, so the light pass never sees them.
  loader.linkHierarchy();
  loader.connectBones();
  loader.giveMeshesLights();
  loader.applyProperties(textureFolder, shaderFolder);
}

Scene::Scene(const Scene& other)
    : Node(other),
      m_animations(other.m_animations),
      m_userProperties(other.m_userProperties),
      m_fog(other.m_fog) {}

Scene::~Scene() {}

Node* Scene::clone() const {
  return new Scene(*this);
}

void Scene::printHierarchy() const {
  Node::printHierarchy();
  if (!m_userProperties) {
    return;
  }
  lang::Debug::printf("---------------------------------------------------------\n");
  for (const Node* node = this; node; node = node->next(this)) {
    lang::Debug::printf("%s:\n", node->name().c_str());
    lang::Debug::printf("  %s\n", m_userProperties->get(node->name()).c_str());
  }
}

void Scene::setFog(int type, float start, float end, const math::float3& colour) {
  m_fog = Fog(type, start, end, colour);
}

Camera* Scene::camera() {
  // Returns the first camera in depth-first order.
  for (Node* node = this; node; node = node->next(this)) {
    if (node->classId() == NODE_CAMERA) {
      return static_cast<Camera*>(node);
    }
  }
  // With no camera present, one is created and linked under the scene, so later calls return this
  // same camera.
  Camera* camera = new Camera;
  camera->linkTo(this);
  return camera;
}

void Scene::applyAnimations(float time, float dt) {
  // The step reaches the particle systems alone, so only a scene that holds one refuses
  // it; and it does so before any node moves: the systems would refuse the step only
  // after the animations were applied, leaving the scene half-stepped.
  if (holdsParticleSystem(this)) {
    checkTimeStep(dt, "scene", name());
  }
  if (m_animations) {
    math::float3x4 transform;
    for (Node* node = this; node; node = node->next(this)) {
      // A node without an animation of its name keeps its current transform.
      if (TransformAnimation* animation = m_animations->get(node->name())) {
        animation->eval(time, &transform);
        node->setTransform(transform);
      }
    }
  }
  // One walk makes each world transform once, however deep the systems hang.
  const math::float3x4 base = parent() ? parent()->worldTransform() : math::float3x4(1.f);
  walkTransforms(base, [dt](Node* node, const math::float3x4& world) {
    if (node->classId() == NODE_PARTICLESYSTEM) {
      static_cast<ParticleSystem*>(node)->update(dt, world);
    }
  });
}

void Scene::merge(Scene* other) {
  // A null scene throws; merging a scene into itself changes nothing.
  if (!other) {
    lang::throwError(
        lang::Exception(lang::Format("Cannot merge a null scene into scene \"{0}\"", name())));
  }
  if (other == this) {
    return;
  }
  // linkTo moves each child away from the other scene, so the loop ends when the other scene has
  // no children left.
  while (Node* child = other->firstChild()) {
    child->linkTo(this);
  }
  // Only children and animations move. The other scene's fog and user properties stay where they
  // are.
  if (m_animations && other->m_animations) {
    m_animations->merge(*other->m_animations);
  } else if (other->m_animations) {
    m_animations = other->m_animations;
  }
}

void Scene::removeLightsAndCameras() {
  Node* node = this;
  while (node) {
    // Taken before unlinking: a removed node is a leaf, so its successor lies outside it and stays
    // reachable.
    Node* successor = node->next(this);
    const NodeClassId id = node->classId();
    // A light or camera that still has children is kept, so those children stay in the scene.
    if ((id == NODE_CAMERA || id == NODE_LIGHT) && !node->firstChild()) {
      node->unlink();
    }
    node = successor;
  }
}

void Scene::getBoundBox(math::float3* minimum, math::float3* maximum) const {
  // Starts inverted, so the first corner found sets both limits.
  const float big = std::numeric_limits<float>::max();
  *minimum = math::float3(big, big, big);
  *maximum = math::float3(-big, -big, -big);
  // Each visual in the scene's space is the product of the local transforms below the
  // scene, built once per node by the walk of each child's subtree (a world transform per
  // visual, undone by the scene's inverse, would climb the chain of ancestors each time).
  const auto widen = [&](Node* node, const math::float3x4& m) {
    if (!isDrawable(node->classId())) {
      return;
    }
    const Visual* visual = static_cast<const Visual*>(node);
    // Boxes already in world space and unbounded visuals add nothing.
    if (visual->boundBoxIsWorld() || visual->isUnbounded()) {
      return;
    }
    const math::float3& low = visual->boundBoxMin();
    const math::float3& high = visual->boundBoxMax();
    // The three bits of the corner number choose high or low on x, y and z. For example, corner 5
    // (binary 101) is (high.x, low.y, high.z).
    for (int corner = 0; corner < 8; ++corner) {
      const math::float3 p = m.transform(math::float3(
          corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z));
      *minimum = math::float3(std::fmin(minimum->x, p.x), std::fmin(minimum->y, p.y),
                              std::fmin(minimum->z, p.z));
      *maximum = math::float3(std::fmax(maximum->x, p.x), std::fmax(maximum->y, p.y),
                              std::fmax(maximum->z, p.z));
    }
  };
  // The scene itself is no visual; only the nodes below it count.
  for (const Node* child = firstChild(); child; child = child->nextSibling()) {
    // Each walk starts from the identity, so the box is in the scene's own space and excludes the
    // scene's transform.
    child->walkTransforms(math::float3x4(1.f), widen);
  }
  // No corner was added, so the box is zero at the origin.
  if (maximum->x < minimum->x) {
    *minimum = math::float3(0.f, 0.f, 0.f);
    *maximum = math::float3(0.f, 0.f, 0.f);
  }
}

void Scene::readId(SceneInputStream* in, int& expected) {
  const int id = in->readInt();
  if (id != expected) {
    fail("Failed to load scene file \"{0}\", check id was {1,x} but should be {2,x}",
         in->toString(), id, expected);
  }
  // Taken by reference, so the next call expects the next id.
  ++expected;
}

void Scene::readNode(SceneInputStream* in, Node* node, lang::Array<int>& parents,
                     lang::Array<lang::String>& names, lang::Array<lang::Ptr<Node> >& nodes) {
  // Stays -1, meaning a child of the scene, if the stream sets no parent.
  int parent = -1;
  in->readNode(node, &parent);
  // The three lists grow together, keeping their indices parallel.
  names.add(node->name());
  parents.add(parent);
  nodes.add(node);
}

}  // namespace hgr
