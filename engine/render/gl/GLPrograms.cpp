// Shader sources and program building.
#include "GLPrograms.h"

#include <epoxy/gl.h>

#include <vector>

namespace engine::gl {

namespace {

// Holds the GLSL for the five programs and builds them for desktop GL or GLES from the same
// sources. BuildPrograms calls Link for each program, which expands and compiles both stages,
// links them, and looks up every name in this table. A name's position here is its index in
// Program::location, so the table must stay in the same order as the uniform constants. Attribute
// locations are written into the shaders and must agree with the vertex arrays set up elsewhere.
const char* const kUniformNames[kUniformCount] = {
    "u_viewProj",
    "u_cameraPos",
    "u_cameraForward",
    "u_texture",
    "u_textureST",
    "u_lit",
    "u_flat",
    "u_ambientSky",
    "u_ambientEquator",
    "u_ambientGround",
    "u_lightDir",
    "u_lightColor",
    "u_extraCount",
    "u_extraPos",
    "u_extraColor",
    "u_shadows",
    "u_shadowMap",
    "u_shadowMatrix",
    "u_shadowStrength",
    "u_shadowTexel",
    "u_shadowSoft",
    "u_shadowNormalOffset",
    "u_shadowDepthBias",
    "u_fogMode",
    "u_fogColor",
    "u_fogParams",
    "u_skyInvViewProj",
    "u_skyZenith",
    "u_skyHorizon",
    "u_skyGround",
    "u_skyExponent",
    "u_skyTextured",
    "u_screenSize",
};

// Fog shared by the lit, unlit and sky-free programs: f is the share of the surface that remains.
const char* const kFogFunction = R"(
uniform int u_fogMode;      // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;   // start, end, density
vec3 applyFog(vec3 colour, float depth) {
    if (u_fogMode == 0) return colour;
    float f;
    if (u_fogMode == 1) {
        float range = u_fogParams.y - u_fogParams.x;
        f = range > 0.0 ? (u_fogParams.y - depth) / range : (depth < u_fogParams.y ? 1.0 : 0.0);
    } else if (u_fogMode == 2) {
        f = exp(-u_fogParams.z * depth);
    } else {
        float d = u_fogParams.z * depth;
        f = exp(-d * d);
    }
    return mix(u_fogColor, colour, clamp(f, 0.0, 1.0));
}
)";

// The model matrix arrives as four per-instance columns. Dividing each column by its squared
// length turns a scale into its inverse: a column of length 2 is divided by 4 and ends up with
// length 1/2, which keeps normals perpendicular under uneven scale. The 1e-20 floor avoids
// dividing by zero on an axis scaled to 0. v_depth is measured along the camera's forward
// direction, not as distance from the eye.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
layout(location = 8) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec4 u_textureST;
uniform vec3 u_cameraPos;
uniform vec3 u_cameraForward;
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out float v_depth;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    // Normals of a position-rotation-scale matrix: rotate, and divide by the scale on each axis.
    vec3 c0 = model[0].xyz, c1 = model[1].xyz, c2 = model[2].xyz;
    v_normal = c0 * (a_normal.x / max(dot(c0, c0), 1e-20)) + c1 * (a_normal.y / max(dot(c1, c1), 1e-20)) +
               c2 * (a_normal.z / max(dot(c2, c2), 1e-20));
    v_worldPos = world.xyz;
    v_uv = a_uv * u_textureST.xy + u_textureST.zw;
    v_color = a_color * i_color;
    v_depth = dot(world.xyz - u_cameraPos, u_cameraForward);
    gl_Position = u_viewProj * world;
}
)";

// Flat shading, or a mesh without normals, takes the normal from screen derivatives and turns it
// towards the eye; otherwise back faces flip theirs. Points outside the shadow map count as lit.
// Soft shadows average nine comparisons: 6 lit of 9 at strength 0.5 gives about 0.83. Point lights
// fade with the square of the remaining range, so at distance 5 of range 10 a quarter is left. The
// four array slots limit the extra lights, and the loop stops at u_extraCount.
const char* const kLitFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in float v_depth;
out vec4 o_color;
uniform sampler2D u_texture;
uniform int u_lit;
uniform int u_flat;
uniform vec3 u_cameraPos;
uniform vec3 u_cameraForward;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientEquator;
uniform vec3 u_ambientGround;
uniform vec3 u_lightDir;     // the direction the sun's light travels
uniform vec3 u_lightColor;   // colour × intensity; black without a sun
uniform int u_extraCount;
uniform vec4 u_extraPos[4];  // xyz: position (w 1) or direction of travel (w 0)
uniform vec4 u_extraColor[4]; // rgb: colour × intensity, a: range
uniform int u_shadows;
uniform sampler2DShadow u_shadowMap;
uniform mat4 u_shadowMatrix;
uniform float u_shadowStrength;
uniform vec2 u_shadowTexel;
uniform int u_shadowSoft;
uniform float u_shadowNormalOffset;
uniform float u_shadowDepthBias;
FOG_FUNCTION
float sunShadow(vec3 n) {
    vec3 p = (u_shadowMatrix * vec4(v_worldPos + n * u_shadowNormalOffset, 1.0)).xyz;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= u_shadowDepthBias;
    float lit;
    if (u_shadowSoft != 0) {
        lit = 0.0;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                lit += texture(u_shadowMap, vec3(p.xy + vec2(float(x), float(y)) * u_shadowTexel, p.z));
        lit /= 9.0;
    } else {
        lit = texture(u_shadowMap, p);
    }
    return mix(1.0, lit, u_shadowStrength);
}
void main() {
    vec4 albedo = texture(u_texture, v_uv) * v_color;
    vec3 colour = albedo.rgb;
    if (u_lit != 0) {
        vec3 n;
        if (u_flat != 0 || dot(v_normal, v_normal) < 1e-12) {
            n = normalize(cross(dFdx(v_worldPos), dFdy(v_worldPos)));
            vec3 toEye = u_cameraPos - v_worldPos;
            if (dot(n, toEye) < 0.0) n = -n;
        } else {
            n = normalize(v_normal);
            if (!gl_FrontFacing) n = -n;
        }
        vec3 ambient = n.y >= 0.0 ? mix(u_ambientEquator, u_ambientSky, n.y) : mix(u_ambientEquator, u_ambientGround, -n.y);
        float ndotl = max(dot(n, -u_lightDir), 0.0);
        vec3 direct = u_lightColor * ndotl;
        if (u_shadows != 0 && ndotl > 0.0) direct *= sunShadow(n);
        for (int i = 0; i < 4; ++i) {
            if (i >= u_extraCount) break;
            vec3 l;
            float attenuation = 1.0;
            if (u_extraPos[i].w > 0.5) {
                vec3 d = u_extraPos[i].xyz - v_worldPos;
                float dist = length(d);
                l = d / max(dist, 1e-6);
                float k = clamp(1.0 - dist / max(u_extraColor[i].a, 1e-6), 0.0, 1.0);
                attenuation = k * k;
            } else {
                l = -u_extraPos[i].xyz;
            }
            direct += u_extraColor[i].rgb * max(dot(n, l), 0.0) * attenuation;
        }
        colour = albedo.rgb * (ambient + direct);
    }
    o_color = vec4(applyFog(colour, v_depth), albedo.a);
}
)";

// Attribute locations match the lit program's, so the same mesh vertex arrays serve both. Normals,
// texture coordinates and colours are not read.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
uniform mat4 u_viewProj;
void main() {
    gl_Position = u_viewProj * (mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0));
}
)";

// Depth is written without any shader output, so an empty main is enough.
const char* const kDepthFragment = R"(
void main() {}
)";

// There is no model matrix: positions must already be in world space.
const char* const kUnlitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec4 u_textureST;
uniform vec3 u_cameraPos;
uniform vec3 u_cameraForward;
out vec2 v_uv;
out vec4 v_color;
out float v_depth;
void main() {
    v_uv = a_uv * u_textureST.xy + u_textureST.zw;
    v_color = a_color;
    v_depth = dot(a_position - u_cameraPos, u_cameraForward);
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Fog changes the colour but not the alpha, so a transparent surface stays as transparent in the
// distance.
const char* const kUnlitFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_depth;
out vec4 o_color;
uniform sampler2D u_texture;
FOG_FUNCTION
void main() {
    vec4 c = texture(u_texture, v_uv) * v_color;
    o_color = vec4(applyFog(c.rgb, v_depth), c.a);
}
)";

// Draws one triangle without vertex data: ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), which
// covers the whole screen. Depth comes out as exactly 1, the far plane, so a strict less-than test
// against a buffer cleared to 1 would reject it. Because the view has no translation, the
// unprojected point is itself the viewing direction.
const char* const kSkyVertex = R"(
uniform mat4 u_skyInvViewProj; // inverse of projection × rotation-only view
out vec3 v_direction;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = u_skyInvViewProj * vec4(p, 1.0, 1.0);
    v_direction = far.xyz / far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A textured sky maps direction to longitude and latitude: (0, 0, 1) reads the centre of the
// image, and straight up reads v = 1, the top row. The clamp keeps rounding errors out of asin's
// undefined range. In the gradient, exponent 0.5 at height 0.25 gives 0.5, halfway from horizon to
// zenith. The exponent's lower limit avoids pow(0, 0) at the horizon, which GLSL leaves undefined.
const char* const kSkyFragment = R"(
in vec3 v_direction;
out vec4 o_color;
uniform vec3 u_skyZenith;
uniform vec3 u_skyHorizon;
uniform vec3 u_skyGround;
uniform float u_skyExponent;
uniform int u_skyTextured;
uniform sampler2D u_texture;
void main() {
    vec3 d = normalize(v_direction);
    if (u_skyTextured != 0) {
        float u = atan(d.x, d.z) / 6.2831853 + 0.5;
        float v = asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5;
        o_color = vec4(texture(u_texture, vec2(u, v)).rgb, 1.0);
        return;
    }
    float e = max(u_skyExponent, 1e-3);
    vec3 c = d.y >= 0.0 ? mix(u_skyHorizon, u_skyZenith, pow(d.y, e)) : mix(u_skyHorizon, u_skyGround, pow(-d.y, e));
    o_color = vec4(c, 1.0);
}
)";

// Positions are in the units of u_screenSize with the origin at the bottom left. On a width of
// 800, x = 200 becomes 200 / 800 * 2 - 1 = -0.5.
const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform vec2 u_screenSize;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is tinted by the vertex colour, alpha included, with neither fog nor lighting.
const char* const kOverlayFragment = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
uniform sampler2D u_texture;
void main() {
    o_color = texture(u_texture, v_uv) * v_color;
}
)";

std::string Expand(const char* source, bool gles) {
    // The version line has to come before everything else in a shader. GLES gives sampler2DShadow
    // no default precision, so the lit fragment shader would not compile there without the last
    // statement.
    std::string text = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                              "precision highp sampler2DShadow;\n"
                            : "#version 330 core\n";
    std::string body = source;
    const std::string marker = "FOG_FUNCTION";
    if (const size_t at = body.find(marker); at != std::string::npos) {
        // Only the first marker is replaced. It must stand above main, since GLSL needs a function
        // declared before it is called.
        body.replace(at, marker.size(), kFogFunction);
    }
    return text + body;
}

// Returns a shader the caller must delete, or 0 with error filled in and nothing left to release.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte keeps the log a valid, empty string when the driver reports no
        // length.
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool Link(const char* name, const char* vertex, const char* fragment, bool gles, Program& out,
          std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, Expand(vertex, gles), error);
    if (!vs) {
        // Puts the program's name in front, giving for example "lit vertex shader: " and then the
        // driver's log.
        error = std::string(name) + " " + error;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, Expand(fragment, gles), error);
    if (!fs) {
        // The vertex shader has already compiled, so this early exit has to release it.
        glDeleteShader(vs);
        error = std::string(name) + " " + error;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program is deleted. That
    // makes these calls right whether or not linking succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string(name) + " program: " + log.data();
        glDeleteProgram(program);
        return false;
    }
    // The output is written only after a successful link, so a failure leaves it as it was.
    out.id = program;
    for (int u = 0; u < kUniformCount; ++u) {
        // A uniform the program lacks, or that was optimised away, gets location -1, which
        // glUniform calls ignore. This is why one name table can serve all five programs.
        out.location[u] = glGetUniformLocation(program, kUniformNames[u]);
    }
    // Texture units are fixed: 0 for the surface's texture, 1 for the shadow map.
    glUseProgram(program);
    // Sampler values are stored in the program, so setting them once is enough. They can only be
    // set while it is in use, and for the depth program both calls do nothing.
    glUniform1i(out.location[kTexture], 0);
    glUniform1i(out.location[kShadowMap], 1);
    glUseProgram(0);
    return true;
}

} // namespace

Status BuildPrograms(bool gles, Programs& out) {
    std::string error;
    // The chain stops at the first failure, so the error describes that program alone. Programs
    // linked before it remain in out for DestroyPrograms to release.
    const bool built = Link("lit", kLitVertex, kLitFragment, gles, out.lit, error) &&
                       Link("depth", kDepthVertex, kDepthFragment, gles, out.depth, error) &&
                       Link("unlit", kUnlitVertex, kUnlitFragment, gles, out.unlit, error) &&
                       Link("sky", kSkyVertex, kSkyFragment, gles, out.sky, error) &&
                       Link("overlay", kOverlayVertex, kOverlayFragment, gles, out.overlay, error);
    return built ? Status{} : Status::Failure(error);
}

void DestroyPrograms(Programs& p) {
    for (Program* program : {&p.lit, &p.depth, &p.unlit, &p.sky, &p.overlay}) {
        if (program->id) {
            glDeleteProgram(program->id);
            // Clearing the id means a second call finds nothing to delete.
            program->id = 0;
        }
    }
}

} // namespace engine::gl
