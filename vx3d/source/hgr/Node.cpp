#include "hgr/Node.h"

#include <utility>
#include <vector>

#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// Set by the copy of a subtree around each clone it asks a node for, and taken by the
// first copy constructor that then runs: that clone's own, which copies no children
// since the outer copy clones them one node at a time. Any other copy made meanwhile (a
// copy constructor copying a node of its own, say) finds it cleared and copies whole.
thread_local bool copyOnlyThisNode = false;

class OnlyThisNode {
 public:
  OnlyThisNode() { copyOnlyThisNode = true; }
  // Also clears the flag when the clone made no node or threw before its constructor ran.
  ~OnlyThisNode() { copyOnlyThisNode = false; }

  OnlyThisNode(const OnlyThisNode&) = delete;
  OnlyThisNode& operator=(const OnlyThisNode&) = delete;
};

}  // namespace

Node::Node()
    : m_transform(1.f),
      m_flags(NODE_ENABLED),
      m_cachedTransformIndex(-1),
      m_parent(nullptr),
      m_previousSibling(nullptr),
      m_userData(nullptr),
      m_id(0) {}

Node::Node(const Node& other)
    : lang::Object(),
      m_transform(other.m_transform),
      m_flags(other.m_flags),
      m_cachedTransformIndex(other.m_cachedTransformIndex),
      m_parent(nullptr),
      m_previousSibling(nullptr),
      m_name(other.m_name),
      m_userData(nullptr),
      m_id(0) {
  // A clone asked for by an outer copy is shallow: the outer copy clones the whole
  // subtree one node at a time, so a deep chain does not nest a constructor per level and
  // overflow the stack.
  if (copyOnlyThisNode) {
    copyOnlyThisNode = false;
    return;
  }
  try {
    copyChildren(other);
  } catch (...) {
    // A constructor that throws runs no destructor: the part of the subtree already
    // linked under this node is let go here.
    releaseChildren();
    throw;
  }
}

void Node::copyChildren(const Node& other) {
  std::vector<std::pair<const Node*, Node*> > pending;
  pending.emplace_back(&other, this);
  while (!pending.empty()) {
    const Node* source = pending.back().first;
    Node* copy = pending.back().second;
    pending.pop_back();
    const Node* last = source->m_firstChild;
    while (last && last->m_nextSibling) {
      last = last->m_nextSibling;
    }
    // Linking inserts at the front, so cloning from the last child back keeps the order.
    for (const Node* child = last; child; child = child->m_previousSibling) {
      // A class without a copy (a bare visual) leaves out its whole subtree.
      Node* childCopy = nullptr;
      {
        OnlyThisNode only;
        childCopy = child->clone();
      }
      if (childCopy) {
        childCopy->linkTo(copy);
        pending.emplace_back(child, childCopy);
      }
    }
  }
}

Node::~Node() {
  // No self-reference here: the count of a node being destroyed must not rise again.
  detach();
  releaseChildren();
}

void Node::releaseChildren() {
  // Children that only this node holds would each die inside its parent's destructor,
  // so a long chain would overflow the stack. They are let go one at a time instead,
  // each after its own children were taken off it.
  std::vector<lang::Ptr<Node> > orphans;
  takeChildren(orphans);
  while (!orphans.empty()) {
    lang::Ptr<Node> node = std::move(orphans.back());
    orphans.pop_back();
    if (node->referenceCount() == 1) {
      node->takeChildren(orphans);
    }
  }
}

void Node::takeChildren(std::vector<lang::Ptr<Node> >& out) {
  while (m_firstChild) {
    lang::Ptr<Node> child = m_firstChild;
    child->unlink();
    out.push_back(std::move(child));
  }
}

Node* Node::clone() const {
  return new Node(*this);
}

void Node::printHierarchy() const {
  lang::Debug::printf("---------------------------------------------------------\n");
  // Four spaces per ancestor up to the topmost root; levels beyond the buffer keep the
  // deepest indentation. The ancestors are counted once, then kept on a path of the walk,
  // since counting them for every node is quadratic in the depth of a chain.
  char indent[256];
  const int baseDepth = depth();
  std::vector<const Node*> path;
  for (const Node* node = this; node; node = node->next(this)) {
    while (!path.empty() && path.back() != node->m_parent) {
      path.pop_back();
    }
    const int levels = baseDepth + int(path.size());
    path.push_back(node);
    int spaces = levels * 4;
    if (spaces > int(sizeof(indent)) - 1) {
      spaces = int(sizeof(indent)) - 1;
    }
    for (int i = 0; i < spaces; ++i) {
      indent[i] = ' ';
    }
    indent[spaces] = 0;
    lang::Debug::printf("%s%s\n", indent, node->m_name.c_str());
  }
}

void Node::linkTo(Node* parent) {
  if (!parent) {
    lang::throwError(
        lang::Exception(lang::Format("Cannot link node \"{0}\" to a null parent", m_name)));
  }
  // Only a node with children can have the parent among its descendants.
  if (parent == this || (m_firstChild && parent->hasParent(this))) {
    lang::throwError(lang::Exception(
        lang::Format("Cannot link node \"{0}\" under \"{1}\": a node cannot be linked under "
                     "itself or one of its descendants",
                     m_name, parent->m_name)));
  }
  lang::Ptr<Node> keep(this);
  unlink();
  m_nextSibling = parent->m_firstChild;
  if (m_nextSibling) {
    m_nextSibling->m_previousSibling = this;
  }
  m_parent = parent;
  parent->m_firstChild = this;
}

void Node::unlink() {
  if (!m_parent) {
    return;
  }
  // The parent's or the previous sibling's reference may be the last one.
  lang::Ptr<Node> keep(this);
  detach();
}

void Node::detach() {
  if (!m_parent) {
    return;
  }
  if (m_parent->m_firstChild == this) {
    m_parent->m_firstChild = m_nextSibling;
    if (m_nextSibling) {
      m_nextSibling->m_previousSibling = nullptr;
    }
  } else {
    m_previousSibling->m_nextSibling = m_nextSibling;
    if (m_nextSibling) {
      m_nextSibling->m_previousSibling = m_previousSibling;
    }
  }
  m_parent = nullptr;
  m_nextSibling = nullptr;
  m_previousSibling = nullptr;
}

Node* Node::next(const Node* root) const {
  if (m_firstChild) {
    return m_firstChild;
  }
  const Node* node = this;
  while (node != root) {
    if (node->m_nextSibling) {
      return node->m_nextSibling;
    }
    node = node->m_parent;
    if (!node) {
      return nullptr;
    }
  }
  return nullptr;
}

Node* Node::root() const {
  const Node* node = this;
  while (node->m_parent) {
    node = node->m_parent;
  }
  return const_cast<Node*>(node);
}

int Node::depth() const {
  int count = 0;
  for (const Node* node = m_parent; node; node = node->m_parent) {
    ++count;
  }
  return count;
}

bool Node::hasParent(const Node* node) const {
  for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
    if (ancestor == node) {
      return true;
    }
  }
  return false;
}

math::float3x4 Node::worldTransform() const {
  math::float3x4 world = m_transform;
  for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
    world = ancestor->m_transform * world;
  }
  return world;
}

void Node::lookAt(const math::float3& target, const math::float3& up) {
  const math::float3x4 parentInverse =
      m_parent ? m_parent->worldTransform().inverse() : math::float3x4(1.f);
  const math::float3 position = worldTransform().translation();
  math::float3 direction = target - position;
  const float lengthSquared = math::dot(direction, direction);
  // Written so that a direction that is not a number is refused as well.
  if (!(lengthSquared >= 1e-10f)) {
    return;
  }
  direction = direction * (1.f / std::sqrt(lengthSquared));
  math::float3x3 rotation;
  rotation.generateOrthonormalBasisFromZ(direction, up);
  const math::float3x4 local = parentInverse * math::float3x4(rotation, position);
  // A parent whose world transform cannot be inverted gives no usable local transform.
  if (local.finite()) {
    m_transform = local;
  }
}

void Node::lookAt(const Node* target, const math::float3& up) {
  if (!target) {
    lang::throwError(
        lang::Exception(lang::Format("Node \"{0}\" cannot look at a null target", m_name)));
  }
  lookAt(target->worldTransform().translation(), up);
}

void Node::setEnabled(bool enabled) {
  if (enabled) {
    m_flags |= NODE_ENABLED;
  } else {
    m_flags &= uint16_t(~NODE_ENABLED);
  }
}

void Node::setEnabledHierarchy(bool enabled) {
  for (Node* node = this; node; node = node->next(this)) {
    node->setEnabled(enabled);
  }
}

Node* Node::findByName(Node* start, const lang::String& name) {
  for (Node* node = start; node; node = node->next(start)) {
    // String equality compares the lengths before the bytes.
    if (node->m_name == name) {
      return node;
    }
  }
  return nullptr;
}

Node* Node::find(int id) const {
  Node* top = root();
  for (Node* node = top; node; node = node->next(top)) {
    if (node->m_id == id) {
      return node;
    }
  }
  lang::throwError(lang::Exception(
      lang::Format("Node with id \"{0}\" not found in scene \"{1}\".", id, top->m_name)));
}

Node* Node::getNodeByName(const lang::String& name) const {
  Node* top = root();
  Node* node = findByName(top, name);
  if (!node) {
    lang::throwError(lang::Exception(
        lang::Format("Node named \"{0}\" not found in scene \"{1}\".", name, top->m_name)));
  }
  return node;
}

Node* Node::getNodeByNameFromSubtree(const lang::String& name) {
  Node* node = findByName(this, name);
  if (!node) {
    lang::throwError(lang::Exception(
        lang::Format("Node named \"{0}\" not found in scene \"{1}\".", name, m_name)));
  }
  return node;
}

Node* Node::findNodeByName(const lang::String& name) const {
  return findByName(root(), name);
}

Node* Node::findNodeByNameFromSubtree(const lang::String& name) {
  return findByName(this, name);
}

}  // namespace hgr
