// The renderer base: materials, their per-object copies and the list of enabled renderers.
#include "engine/render/Renderer.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/BuiltinAssets.h"

namespace engine {

namespace {
// Keeps one process-wide list of enabled renderers and manages each renderer's first material. A
// renderer remembers its own index in the list, so enabling and disabling need no search. The
// material slot holds a shared material until GetMaterial() replaces it with a clone;
// SetMaterial() ends that ownership.
std::vector<Renderer*>& EnabledRenderers() {
    static std::vector<Renderer*> renderers = [] {
        std::vector<Renderer*> v;
        v.reserve(4096);
        return v;
    }();
    return renderers;
}
} // namespace

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Field("m_materials", &Renderer::m_materials)
        .Field("m_castShadows", &Renderer::m_castShadows)
        .Field("m_receiveShadows", &Renderer::m_receiveShadows)
        .Field("m_sortingOrder", &Renderer::m_sortingOrder);
}

// This is the live list: enabling or disabling a renderer during a walk changes it and can
// invalidate iterators.
const std::vector<Renderer*>& Renderer::AllRenderers() {
    return EnabledRenderers();
}

void Renderer::OnEnable() {
    // An index of zero or more means already listed; a second entry would outlive the next
    // OnDisable().
    if (m_listIndex >= 0) {
        return;
    }
    auto& list = EnabledRenderers();
    m_listIndex = static_cast<int32_t>(list.size());
    list.push_back(this);
}

void Renderer::OnDisable() {
    if (m_listIndex < 0) {
        return;
    }
    auto& list = EnabledRenderers();
    Renderer* last = list.back();
    // The last entry fills the gap. Disabling B in [A, B, C] moves C to index 1 and leaves [A, C].
    // When this renderer is itself the last, these writes change nothing, so its index must be
    // reset after them.
    list[static_cast<size_t>(m_listIndex)] = last;
    last->m_listIndex = m_listIndex;
    list.pop_back();
    m_listIndex = -1;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    if (m_materials.empty()) {
        m_materials.push_back(nullptr);
    }
    // The slot is tested as well as the flag because SharedMaterials() lets callers null it after
    // a copy was made.
    if (!m_ownsMaterialCopy || !m_materials[0]) {
        const std::shared_ptr<Material>& source = m_materials[0] ? m_materials[0] : FallbackMaterial();
        m_materials[0] = source->Clone();
        m_ownsMaterialCopy = true;
    }
    return m_materials[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    if (m_materials.empty()) {
        m_materials.push_back(std::move(material));
    } else {
        m_materials[0] = std::move(material);
    }
    // An assigned material is used as it is; the next GetMaterial() call copies it.
    m_ownsMaterialCopy = false;
}

const std::shared_ptr<Material>& Renderer::FallbackMaterial() const {
    return GetKind() == Kind::Mesh ? BuiltinAssets::DefaultMaterial() : BuiltinAssets::SpriteMaterial();
}

const Material& Renderer::ResolvedMaterial() const {
    return !m_materials.empty() && m_materials[0] ? *m_materials[0] : *FallbackMaterial();
}

} // namespace engine
