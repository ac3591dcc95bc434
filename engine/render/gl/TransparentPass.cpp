// The transparent pass: meshes one instance at a time, generated runs merged where they can be.
#include "TransparentPass.h"

#include <epoxy/gl.h>

namespace engine::gl {

void DrawTransparent(DrawContext& context, const DrawLists& lists) {
    const std::vector<TransparentRef>& transparent = lists.transparent;
    if (transparent.empty()) {
        return;
    }
    if (!lists.geometry.indices.empty()) {
        context.UploadStream(lists.geometry);
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // The transparent meshes' instances follow the opaque ones, in drawing order.
    size_t meshInstance = lists.opaque.size();
    for (size_t i = 0; i < transparent.size();) {
        const TransparentRef& t = transparent[i];
        if (!t.generated) {
            const MeshItem& item = lists.transparentMeshes[t.index];
            glUseProgram(context.programs.lit.id);
            context.SetMeshItemState(item);
            context.BindInstances(*item.mesh.gpu, meshInstance++);
            glDrawElementsInstanced(GL_TRIANGLES, item.mesh.gpu->indexCount, GL_UNSIGNED_INT, nullptr, 1);
            context.CountDraw(item.mesh.gpu->indexCount / 3);
            ++i;
            continue;
        }
        // Generated runs that follow in drawing order with the same texture and tiling, and lie
        // next to each other in the stream buffer, are drawn in one call.
        const GeneratedItem& g = lists.generated[t.index];
        const Program& unlit = context.programs.unlit;
        glUseProgram(unlit.id);
        glUniform4f(unlit.location[kTextureST], g.textureST.x, g.textureST.y, g.textureST.z, g.textureST.w);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, context.TextureOf(g.texture));
        glDisable(GL_CULL_FACE);
        glBindVertexArray(context.streamVao);
        uint32_t first = g.firstIndex, count = g.indexCount;
        size_t j = i + 1;
        while (j < transparent.size() && transparent[j].generated) {
            const GeneratedItem& n = lists.generated[transparent[j].index];
            if (n.texture.gpu != g.texture.gpu || n.textureST != g.textureST ||
                n.firstIndex != first + count) {
                break;
            }
            count += n.indexCount;
            ++j;
        }
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(first) * sizeof(uint32_t)));
        context.CountDraw(count / 3);
        i = j;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace engine::gl
