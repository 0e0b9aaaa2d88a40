/*
 * Links each group's children in a singly linked ring whose tail is the last child and whose
 * tail's next is the first, and routes messages through the tree. Views leave only through Detach,
 * which a group runs on its children first. RemoveChild moves any child walk in progress past the
 * view it unlinks, so visits may destroy views.
 */
#include "dxdraw/view/view.h"

#include "lib/error.h"

// ---- ssView ----

void ssView::Detach() {
  // VM_DETACHING goes out while the view is still linked and visible.
  OnMessage(VM_DETACHING, 0, 0);
  Hide();
  if (ssGroup* parent = parent_) {
    const bool had_focus = parent->GetFocus() == this;
    // Focus passes to the ring's next view, so the last child passes it to the first, and an only
    // child (whose next_ is itself) passes it to no one.
    ssView* successor = next_ != this ? next_ : nullptr;
    parent->RemoveChild(this);
    if (had_focus) parent->SetFocus(successor);
  }
  parent_ = nullptr;
  next_ = nullptr;
}

void ssView::Destroy() {
  Detach();
  delete this;
}

intptr_t ssView::OnMessage(uint32_t message, intptr_t a, intptr_t /*b*/) {
  // Every view counts itself and answers 1, which ROUTE_FIND takes as not found.
  if (message == VM_COUNT) ++*reinterpret_cast<int32_t*>(a);
  return 1;
}

intptr_t ssView::SendMessage(int32_t route, uint32_t message, intptr_t a, intptr_t b) {
  switch (route) {
    case ROUTE_SELF:
    case ROUTE_FOCUS:
    case ROUTE_FIRSTCHILD:
    case ROUTE_BROADCAST:
      return OnMessage(message, a, b);
    case ROUTE_FIND:
      return OnMessage(message, a, b) == 0 ? reinterpret_cast<intptr_t>(this) : 0;
    default:
      return 1;
  }
}

void ssView::Update() {}

void ssView::Draw(DrawContext* /*context*/) {}

void ssView::SetFlag(uint16_t mask, int32_t on) {
  flags_ = on ? static_cast<uint16_t>(flags_ | mask) : static_cast<uint16_t>(flags_ & ~mask);
}

void ssView::Show() {
  if (!IsVisible()) SetFlag(VF_VISIBLE, 1);
}

void ssView::Hide() {
  if (IsVisible()) SetFlag(VF_VISIBLE, 0);
}

ssView* ssView::GetNextSibling() const {
  if (!parent_ || parent_->GetLastChild() == this) return nullptr;
  return next_;
}

ssView* ssView::GetPrevSibling() const {
  if (!parent_ || parent_->GetFirstChild() == this) return nullptr;
  // The ring only links forward, so this walks from the last child round to the view before this
  // one.
  ssView* view = parent_->GetLastChild();
  while (view->next_ != this) view = view->next_;
  return view;
}

// ---- ssGroup ----

ssGroup::~ssGroup() {
  // Children normally leave through Detach; a group deleted with children still owns them.
  while (tail_) {
    ssView* child = tail_;
    child->Destroy();
    if (tail_ == child) RemoveChild(child);
  }
}

bool ssGroup::AddChild(ssView* view) {
  bool acceptable = view != nullptr && view->parent_ == nullptr;
  // A group may not hold itself or one of its ancestors.
  for (const ssView* ancestor = this; acceptable && ancestor; ancestor = ancestor->parent_) {
    acceptable = ancestor != view;
  }
  TOVI_ASSERT(acceptable);
  if (!acceptable) return false;
  // Example: with children A and B (tail B, B's next A), adding C gives B→C→A with tail C.
  if (tail_) {
    view->next_ = tail_->next_;
    tail_->next_ = view;
  } else {
    view->next_ = view;
  }
  tail_ = view;
  view->parent_ = this;
  view->OnMessage(VM_ATTACHED, 0, 0);
  return true;
}

void ssGroup::RemoveChild(ssView* view) {
  if (!tail_ || !view) return;
  ssView* prev = tail_;
  while (prev->next_ != view) {
    prev = prev->next_;
    if (prev == tail_) return;  // not a child
  }
  // Walks in progress that were to visit the view go on with the child after it.
  for (ChildWalk* walk = walks_; walk; walk = walk->outer) {
    if (walk->next == view) walk->next = view == tail_ ? nullptr : view->next_;
  }
  if (view == prev) {  // the only child
    tail_ = nullptr;
    return;
  }
  prev->next_ = view->next_;
  if (view == tail_) tail_ = prev;
}

void ssGroup::SetFocus(ssView* view) {
  if (view == focus_) return;
  if (focus_) focus_->SetFlag(VF_FOCUS, 0);
  if (view) view->SetFlag(VF_FOCUS, 1);
  focus_ = view;
}

void ssGroup::Detach() {
  if (tail_) {
    // Hide every child from the last backwards, then destroy them from the last to the first.
    ssView* child = tail_;
    do {
      child->Hide();
      // At the first child GetPrevSibling gives null, which moves to the tail and ends the loop.
      child = child->GetPrevSibling() ? child->GetPrevSibling() : tail_;
    } while (child != tail_);
    while (tail_) {
      ssView* current = tail_;
      current->Destroy();
      if (tail_ == current) RemoveChild(current);  // a child that failed to leave is unlinked
    }
  }
  // Cleared so that no destroyed child stays the focus.
  focus_ = nullptr;
  ssView::Detach();
}

intptr_t ssGroup::OnMessage(uint32_t message, intptr_t a, intptr_t b) {
  if (message == VM_COUNT) {
    ++*reinterpret_cast<int32_t*>(a);
    ForEachChild([&](ssView* child) { child->OnMessage(message, a, b); });
  }
  return 1;
}

intptr_t ssGroup::SendMessage(int32_t route, uint32_t message, intptr_t a, intptr_t b) {
  switch (route) {
    case ROUTE_SELF:
      return OnMessage(message, a, b);
    case ROUTE_FOCUS:
      // A group without a focus child ends the route with 1 and does not handle the message
      // itself.
      return focus_ ? focus_->SendMessage(route, message, a, b) : 1;
    case ROUTE_FIRSTCHILD:
      return tail_ ? GetFirstChild()->SendMessage(route, message, a, b) : 1;
    case ROUTE_BROADCAST:
      OnMessage(message, a, b);
      ForEachChild([&](ssView* child) { child->SendMessage(route, message, a, b); });
      return 1;
    case ROUTE_FIND: {
      // The cast gives the address of the ssView part, which can differ from the group's own
      // because ssView is a virtual base, so callers can turn the result back into an ssView*.
      if (OnMessage(message, a, b) == 0) return reinterpret_cast<intptr_t>(static_cast<ssView*>(this));
      intptr_t found = 0;
      ForEachChild([&](ssView* child) {
        if (!found) found = child->SendMessage(route, message, a, b);
      });
      return found;
    }
    default:
      return 1;
  }
}

void ssGroup::Update() {
  ForEachChild([](ssView* child) { child->Update(); });
}

void ssGroup::Draw(DrawContext* context) {
  ForEachChild([&](ssView* child) { child->Draw(context); });
}
