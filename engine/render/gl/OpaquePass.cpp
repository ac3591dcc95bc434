// The opaque pass: one instanced draw per batch.
#include "OpaquePass.h"

#include <epoxy/gl.h>

namespace engine::gl {

// Draws the opaque batches from one shared instance upload. The batch's first index serves twice:
// it picks the item whose mesh and state stand for the whole batch, and it locates the batch's
// first instance, so lists.instances must follow the order of lists.opaque.
void DrawOpaque(DrawContext& context, const DrawLists& lists) {
    context.UploadInstances(lists.instances);
    glUseProgram(context.programs.lit.id);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    for (const MeshBatch& batch : lists.batches) {
        const MeshItem& first = lists.opaque[batch.first];
        const GpuMesh& mesh = *first.mesh.gpu;
        context.SetMeshItemState(first);
        context.BindInstances(mesh, batch.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(batch.count));
        context.CountDraw(int64_t(mesh.indexCount / 3) * int64_t(batch.count));
        ++context.stats.instancedBatches;
    }
}

} // namespace engine::gl
