/* A virtual keyboard and pointer on a wlroots compositor (sway), driven from
 * standard input.
 *
 * A headless sway has no input devices, so its seat offers clients neither
 * keyboard nor pointer. This program adds one of each, for the whole run
 * (a keyboard per key press would make the seat switch keyboards and
 * keymaps under the program), and feeds them the lines it reads, each
 * answered with "ok" once the compositor has handled it:
 *   key K S         key K (Linux code: 1 Escape, 103 Up...) pressed (S 1) or released (0)
 *   mods M          the modifiers held, as the keymap's mask (8: Alt)
 *   to X Y W H      the cursor to X,Y of a W x H layout
 *   by DX DY        a relative move (what drags a window the compositor moves)
 *   press B, release B   a button by its Linux code (272 left, 273 right)
 *   wheel N         N wheel clicks, positive away from the user
 * The interfaces of the virtual-keyboard and virtual-pointer protocols are
 * described here by hand.
 * It prints "ready" once both exist and ends at the end of its input.
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

static const struct wl_interface *no_types[] = {NULL, NULL, NULL, NULL, NULL};

/* zwlr_virtual_pointer_v1's requests, in the protocol's order. */
enum { MOTION, MOTION_ABSOLUTE, BUTTON, AXIS, FRAME, AXIS_SOURCE, AXIS_STOP, AXIS_DISCRETE };
static const struct wl_message pointer_requests[] = {
    {"motion", "uff", no_types},     {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},     {"axis", "uuf", no_types},
    {"frame", "", no_types},         {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types},   {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types}};
static const struct wl_interface pointer_interface = {
    "zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, NULL};

/* zwlr_virtual_pointer_manager_v1: create_virtual_pointer(seat?, new id). */
static const struct wl_interface *create_types[] = {&wl_seat_interface, &pointer_interface};
static const struct wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", create_types}, {"destroy", "", no_types}};
static const struct wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, manager_requests, 0, NULL};

/* zwp_virtual_keyboard_v1 and its manager's create_virtual_keyboard(seat, new id). */
enum { KEYMAP, KEY, MODIFIERS };
static const struct wl_message keyboard_requests[] = {{"keymap", "uhu", no_types},
                                                      {"key", "uuu", no_types},
                                                      {"modifiers", "uuuu", no_types},
                                                      {"destroy", "", no_types}};
static const struct wl_interface keyboard_interface = {
    "zwp_virtual_keyboard_v1", 1, 4, keyboard_requests, 0, NULL};
static const struct wl_interface *create_keyboard_types[] = {&wl_seat_interface,
                                                             &keyboard_interface};
static const struct wl_message keyboard_manager_requests[] = {
    {"create_virtual_keyboard", "on", create_keyboard_types}};
static const struct wl_interface keyboard_manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, keyboard_manager_requests, 0, NULL};

/* The keys the tests press, by X keycode (Linux code + 8), with the usual
 * types, actions and Alt as Mod1 taken from the system's keymap files. */
static const char keymap_text[] =
    "xkb_keymap {\n"
    "xkb_keycodes \"dormo\" { minimum = 8; maximum = 255;\n"
    "  <ESC> = 9; <AC01> = 38; <RTRN> = 36; <LALT> = 64; <FK10> = 76;\n"
    "  <UP> = 111; <LEFT> = 113; <RGHT> = 114; <DOWN> = 116; };\n"
    "xkb_types \"dormo\" { include \"complete\" };\n"
    "xkb_compatibility \"dormo\" { include \"complete\" };\n"
    "xkb_symbols \"dormo\" {\n"
    "  key <ESC> { [ Escape ] }; key <AC01> { [ a, A ] }; key <RTRN> { [ Return ] };\n"
    "  key <LALT> { [ Alt_L, Meta_L ] }; key <FK10> { [ F10 ] };\n"
    "  key <UP> { [ Up ] }; key <LEFT> { [ Left ] }; key <RGHT> { [ Right ] };\n"
    "  key <DOWN> { [ Down ] };\n"
    "  modifier_map Mod1 { <LALT> }; };\n"
    "};\n";

static struct wl_proxy *manager, *keyboard_manager, *seat;

static void global(void *data, struct wl_registry *registry, uint32_t name,
                   const char *interface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, manager_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &manager_interface, 1);
    else if (strcmp(interface, keyboard_manager_interface.name) == 0)
        keyboard_manager = wl_registry_bind(registry, name, &keyboard_manager_interface, 1);
    else if (strcmp(interface, "wl_seat") == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

/* Sends one input line's events; false when the line is not understood. */
static int send_line(struct wl_proxy *keyboard, struct wl_proxy *pointer, const char *line) {
    int a, b, c, d;
    uint32_t t = now_ms();
    if (sscanf(line, "key %d %d", &a, &b) == 2) {
        wl_proxy_marshal(keyboard, KEY, t, a, b);
        return 1;
    }
    if (sscanf(line, "mods %d", &a) == 1) {
        wl_proxy_marshal(keyboard, MODIFIERS, a, 0, 0, 0);
        return 1;
    }
    if (sscanf(line, "to %d %d %d %d", &a, &b, &c, &d) == 4)
        wl_proxy_marshal(pointer, MOTION_ABSOLUTE, t, a, b, c, d);
    else if (sscanf(line, "by %d %d", &a, &b) == 2)
        wl_proxy_marshal(pointer, MOTION, t, wl_fixed_from_int(a), wl_fixed_from_int(b));
    else if (sscanf(line, "press %d", &a) == 1)
        wl_proxy_marshal(pointer, BUTTON, t, a, WL_POINTER_BUTTON_STATE_PRESSED);
    else if (sscanf(line, "release %d", &a) == 1)
        wl_proxy_marshal(pointer, BUTTON, t, a, WL_POINTER_BUTTON_STATE_RELEASED);
    else if (sscanf(line, "wheel %d", &a) == 1) {
        /* One wheel click is 15 units; away from the user is negative. */
        wl_proxy_marshal(pointer, AXIS_SOURCE, WL_POINTER_AXIS_SOURCE_WHEEL);
        wl_proxy_marshal(pointer, AXIS_DISCRETE, t, WL_POINTER_AXIS_VERTICAL_SCROLL,
                         wl_fixed_from_int(-15 * a), -a);
    } else
        return 0;
    wl_proxy_marshal(pointer, FRAME);
    return 1;
}

int main(void) {
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wayland_input: cannot connect to the compositor\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    if (wl_display_roundtrip(display) < 0 || !manager || !keyboard_manager || !seat) {
        fprintf(stderr, "wayland_input: the compositor has no virtual keyboards or pointers\n");
        return 1;
    }
    /* The keymap travels as a file the compositor maps. */
    int fd = memfd_create("dormo-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, keymap_text, sizeof keymap_text) != (ssize_t)sizeof keymap_text) {
        perror("wayland_input: keymap");
        return 1;
    }
    struct wl_proxy *keyboard =
        wl_proxy_marshal_constructor(keyboard_manager, 0, &keyboard_interface, seat, NULL);
    wl_proxy_marshal(keyboard, KEYMAP, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                     (uint32_t)sizeof keymap_text);
    close(fd);
    struct wl_proxy *pointer =
        wl_proxy_marshal_constructor(manager, 0, &pointer_interface, NULL, NULL);
    if (!pointer || wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "wayland_input: the pointer was not created\n");
        return 1;
    }
    puts("ready");
    fflush(stdout);
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        if (!send_line(keyboard, pointer, line)) {
            printf("not understood: %s", line);
        } else if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "wayland_input: the compositor went away\n");
            return 1;
        } else {
            puts("ok");
        }
        fflush(stdout);
    }
    return 0;
}
