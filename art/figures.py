"""Pixel templates of the hero and the rabbit.

A template is a list of rows of palette characters, '.' meaning empty.
Parts are stamped onto a frame at an offset; '.' in a part leaves what is
underneath.  The silhouette outline is added when the frame is rendered,
so templates hold only the inside of the figure.
"""


def stamp(frame, part, x0, y0, recolour=None):
    for j, line in enumerate(part):
        for i, ch in enumerate(line):
            if ch == ".":
                continue
            if recolour:
                ch = recolour.get(ch, ch)
            row = frame[y0 + j]
            frame[y0 + j] = row[:x0 + i] + ch + row[x0 + i + 1:]


def blank(w, h):
    return ["." * w for _ in range(h)]


# --- the hero -------------------------------------------------------------------

class Hero:
    PALETTE = {
        "I": (164, 104, 52), "H": (122, 70, 34), "h": (82, 44, 24),     # hair
        "L": (250, 212, 166), "S": (230, 172, 122), "s": (188, 124, 86),  # skin
        "r": (150, 94, 66),
        "E": (36, 26, 40), "m": (120, 54, 46), "W": (244, 240, 232),
        "U": (108, 160, 220), "T": (64, 110, 180), "t": (42, 70, 132),   # tunic
        "z": (30, 48, 96),
        "K": (96, 56, 30), "Y": (236, 200, 84),                          # belt
        "Q": (152, 128, 98), "P": (120, 98, 74), "p": (86, 68, 52),       # trousers
        "q": (62, 48, 38),
        "G": (156, 100, 56), "D": (112, 66, 36), "d": (74, 42, 24),       # boots
        "x": (50, 30, 20),
        "o": (28, 18, 16),
    }
    FAR = {"U": "T", "T": "t", "t": "z", "L": "S", "S": "s", "s": "r",
           "Q": "P", "P": "p", "p": "q", "G": "D", "D": "d", "d": "x"}

    @staticmethod
    def outline(ch):
        return (30, 18, 16)

    # Front view, x 6..25 of the frame from y 2; rows 24.. vary with the step.
    FRONT = [
        ".....IIIIHHHHHh.....",
        "...IIIIIHHHHHHHhh...",
        "..IIIIHHHHHHHHHHhh..",
        "..IIHHHHHHHHHHHHhh..",
        ".IHHHHHHHHHHHHHHHhh.",
        ".HHHhHHHHhHHHHhHHhh.",
        ".HHHHhHHHHHHhHHHhhh.",
        ".HHhSHSSHSSHSSHshhh.",
        ".HHhLLSSSSSSSSSshhh.",
        ".HHhLShhSSSShhSsHhh.",
        ".HHhLSWESSSSEWssHhh.",
        ".HHhHSSESSSsESsHHhh.",
        ".HHhHHSSSSssSSHHhhh.",
        ".HHhHHHhhHHhhHHhhhh.",
        ".hHhHHHHHmmHHHHhhhh.",
        "..hhHHHHHHHHHHhhhh..",
        "..hhUUHHHHHHHHtthh..",
        ".UUUUTTHHHHHHTTTTtt.",
        "UUTo" "UTTTHHHHTTTt" "oTtt",
        "UUTo" "UTTTTHhTTTTt" "oTtt",
        "UTTo" "UTTTTTTTTTTt" "oTtt",
        "UTTo" "UTTTTTTTTTTt" "oTtt",
    ]
    FRONT_BACK_HAIR = [
        ".....IIIIHHHHHh.....",
        "...IIIIIHHHHHHHhh...",
        "..IIIIHHHHHHHHHHhh..",
        "..IIHHHIHHHHHHHHhh..",
        ".IHHHHIHHHHIHHHHHhh.",
        ".HHIHhHHIHhHHIHhHhh.",
        ".HHIHhHHIHhHHHHhHhh.",
        ".HHHHhHHHHhHHHHhHhh.",
        ".HHHhHHHHhHHHHhHHhh.",
        ".HHHhHHHHhHHHHhHHhh.",
        ".hHHhHHHHhHHHHhHhhh.",
        ".hHHhHHHHhHHHHhHhhh.",
        ".hHhHHHHhHHHHhHHhhh.",
        ".hHhHHHHhHHHHhHhhhh.",
        ".hhhHHHhhHHHhhHhhhh.",
        "..hhhHhhhhHhhhhhhh..",
        "..UUhhhhhhhhhhhhtt..",
        ".UUUUTThhhhhhTTTTtt.",
        "UUTo" "UTTThhhhTTTt" "oTtt",
        "UUTo" "UTTTTTTTTTTt" "oTtt",
        "UTTo" "UTTTTTTTTTTt" "oTtt",
        "UTTo" "UTTTTTTTTTTt" "oTtt",
    ]
    # y 24..44: arms, belt, skirt and legs for stand, step A and step B
    FRONT_LOW = {
        0: [
            "UTTo" "UTTTTTTTTTtt" "oTtt",
            "TTto" "UTTTTTTTTTtt" "ottt",
            "ttto" "KKKKKYYKKKKK" "ottt",
            "LSSo" "KKKKKYYKKKKK" "oSSs",
            "LSSo" "UTTTTTTTTTtt" "oSSs",
            "SSs." "UTTTTTTTTTtt" ".Sss",
            "...U" "TTTTTTTTTTtt" "t...",
            "...U" "TTTTTTTTTTtt" "t...",
            "...U" "TTTTTTTTTTTt" "t...",
            "...t" "tttttttttttt" "t...",
            "....QPPPp..QPPPp....",
            "....QPPPp..QPPPp....",
            "....QPPPp..QPPPp....",
            "....QPPpp..QPPpp....",
            "...GGGGGd..GGGGGd...",
            "...DDDDDd..DDDDDd...",
            "...DDDDDd..DDDDDd...",
            "...GDDDDd..GDDDDd...",
            "...GDDDDd..GDDDDd...",
            "..GDDDDDd..GDDDDDd..",
            "..ddddddd..ddddddd..",
        ],
        1: [
            "UTTo" "UTTTTTTTTTtt" "oTtt",
            "TTto" "UTTTTTTTTTtt" "ottt",
            "LSSo" "KKKKKYYKKKKK" "oTtt",
            "SSs." "KKKKKYYKKKKK" "ottt",
            "...." "UTTTTTTTTTtt" "oSSs",
            "...." "UTTTTTTTTTtt" "oSSs",
            "...U" "TTTTTTTTTTtt" "tSss",
            "...U" "TTTTTTTTTTtt" "t...",
            "...U" "TTTTTTTTTTTt" "t...",
            "...t" "tttttttttttt" "t...",
            "....QPPPp..QPPPp....",
            "....QPPPp..QPPPp....",
            "....QPPPp..GGGGGd...",
            "....QPPpp..DDDDDd...",
            "...GGGGGd..DDDDDd...",
            "...DDDDDd..GDDDDd...",
            "...DDDDDd..GDDDDd...",
            "...GDDDDd..GDDDDDd..",
            "...GDDDDd..ddddddd..",
            "..GDDDDDd...........",
            "..ddddddd...........",
        ],
        3: [
            "UTTo" "UTTTTTTTTTtt" "oTtt",
            "TTto" "UTTTTTTTTTtt" "ottt",
            "TTto" "KKKKKYYKKKKK" "oSSs",
            "ttto" "KKKKKYYKKKKK" ".Sss",
            "LSSo" "UTTTTTTTTTtt" "....",
            "LSSo" "UTTTTTTTTTtt" "....",
            "SSsU" "TTTTTTTTTTtt" "t...",
            "...U" "TTTTTTTTTTtt" "t...",
            "...U" "TTTTTTTTTTTt" "t...",
            "...t" "tttttttttttt" "t...",
            "....QPPPp..QPPPp....",
            "....QPPPp..QPPPp....",
            "...GGGGGd..QPPPp....",
            "...DDDDDd..QPPpp....",
            "...DDDDDd..GGGGGd...",
            "...GDDDDd..DDDDDd...",
            "...GDDDDd..DDDDDd...",
            "..GDDDDDd..GDDDDd...",
            "..ddddddd..GDDDDd...",
            "...........GDDDDDd..",
            "...........ddddddd..",
        ],
    }

    # Profile looking right, x 5..26 of the frame; arms and legs are parts.
    SIDE_BODY = [
        ".......IIIIHHHh.......",
        ".....IIIIIHHHHHhh.....",
        "....IIIHHHHIHHHHHh....",
        "...IIHHHHHIHHHHHHHh...",
        "...IHHHHHIHHHHHHHHHh..",
        "..IHHHHHIHHHHHHHHHHh..",
        "..HHHHHIHHHHHHHLLSSh..",
        "..HHHHHHHHHHHHHLSSSS..",
        "..hHHHHHHHHsSHHLhhSS..",
        "..hHHHHHHHHsSsHLSESSS.",
        "..hHHHHHHHhhsHHSSSSSs.",
        "..hhHHHHHHhhHHHSSSss..",
        "..hhHHHHHhhHHHHHmmSh..",
        "...hhHHHHhhHHHHHHHHh..",
        "...hhhHHHhhHHHHHHHh...",
        "....hhhUUTHHHHHHHh....",
        ".....hUUTTTHHHHHh.....",
        ".....UUUTTTTHHHTt.....",
        ".....UUUTTTTTTTt......",
        ".....UTTTTTTTTTt......",
        ".....UTTTTTTTTTtt.....",
        ".....UTTTTTTTTTtt.....",
        ".....UTTTTTTTTTt......",
        ".....UTTTTTTTTTt......",
        ".....KKKKKKKKKKK......",
        ".....KKKKKKKKKKY......",
        ".....UTTTTTTTTTt......",
        "....UTTTTTTTTTTtt.....",
        "....UTTTTTTTTTTtt.....",
        "....UTTTTTTTTTTtt.....",
        "....UTTTTTTTTTTtt.....",
        "....ttttttttttttt.....",
    ]
    ARM_DOWN = [
        "zUUUz",
        "zUUTz",
        "zUTTz",
        "zUTTz",
        "zUTTz",
        "zUTtz",
        "ztttz",
        "LSSs",
        "LSSs",
        ".ss",
    ]
    ARM_BACK = [
        "....zUUUz",
        "...zUUTTz",
        "...zUTTz",
        "..zUTTtz",
        "..zUTTz",
        ".zUTTtz",
        ".ztttz",
        "LSSs",
        "LSSs",
        ".ss",
    ]
    ARM_FORWARD = [
        "zUUUz",
        "zUUTTz",
        ".zUTTz",
        ".zUTTtz",
        "..zUTTz",
        "..zUTTtz",
        "...ztttz",
        "....LSSs",
        "....LSSs",
        ".....ss",
    ]
    LEG_DOWN = [
        ".QPPPp",
        ".QPPPp",
        ".QPPPp",
        ".QPPpp",
        "GGGGGGd",
        "GDDDDDd",
        "GDDDDDd",
        "GDDDDDDd",
        "GDDDDDDDd",
        "GDDDDDDDDd",
        "dddddddddd",
    ]
    LEG_FORWARD = [
        "QPPPp",
        ".QPPPp",
        "..QPPPp",
        "..QPPPp",
        "..GGGGGGd",
        "..GDDDDDd",
        "...GDDDDDd",
        "...GDDDDDDd",
        "...GDDDDDDDd",
        "...GDDDDDDDd",
        "...dddddddd",
    ]
    LEG_BACK = [
        "......QPPPp",
        ".....QPPPp",
        "....QPPPp",
        "...QPPPp",
        "..GGGGGd",
        "..GDDDDd",
        ".GDDDDd",
        ".GDDDDDd",
        "GDDDDDDd",
        "GDDDDDDDd",
        "ddddddddd",
    ]

    def frame(self, view, i):
        f = blank(32, 48)
        if view in ("front", "back"):
            top = self.FRONT if view == "front" else self.FRONT_BACK_HAIR
            low = self.FRONT_LOW[1 if i == 1 else 3 if i == 3 else 0]
            if view == "back":
                low = [r.replace("Y", "K") for r in low]
            stamp(f, top + low, 6, 2)
            return f
        x0 = 5
        if i in (0, 2):
            stamp(f, self.LEG_DOWN, x0 + 7, 34)
            stamp(f, self.SIDE_BODY, x0, 2)
            stamp(f, self.ARM_DOWN, x0 + 7, 19)
            return f
        near_fwd = i == 1
        far_arm = self.ARM_FORWARD if near_fwd else self.ARM_BACK
        far_leg = self.LEG_BACK if near_fwd else self.LEG_FORWARD
        near_leg = self.LEG_FORWARD if near_fwd else self.LEG_BACK
        near_arm = self.ARM_BACK if near_fwd else self.ARM_FORWARD

        def leg_x(leg):
            return x0 + (9 if leg is self.LEG_FORWARD else 2)

        def arm_x(arm):
            return x0 + (7 if arm is self.ARM_FORWARD else 3)
        stamp(f, far_arm, arm_x(far_arm) + 1, 19, self.FAR)
        stamp(f, far_leg, leg_x(far_leg), 34, self.FAR)
        stamp(f, near_leg, leg_x(near_leg), 34)
        stamp(f, self.SIDE_BODY, x0, 2)
        stamp(f, near_arm, arm_x(near_arm), 19)
        return f


# --- the rabbit -----------------------------------------------------------------

class Rabbit:
    PALETTE = {
        "W": (252, 252, 248), "w": (214, 216, 230), "v": (168, 166, 194),
        "K": (244, 164, 178), "R": (210, 30, 44), "r": (255, 140, 140),
        "N": (232, 118, 140),
    }

    @staticmethod
    def outline(ch):
        return (66, 54, 80)

    FRONT = {
        0: (8, 5, [
            "...WWw....WWw...",
            "...WKw....WKw...",
            "...WKw....WKw...",
            "...WKw....WKw...",
            "...WKw....WKw...",
            "...WKw....WKw...",
            "...WKw....WKw...",
            "...WWw....WWw...",
            "..WWWWWWWWWWWw..",
            ".WWWWWWWWWWWWww.",
            ".WWWWWWWWWWWWww.",
            ".WWrRWWWWWWrRww.",
            ".WWRRWWWWWWRRww.",
            ".WWWWWWNNWWWWww.",
            "..WWWWWvvWWWww..",
            "..wWWWWWWWWWww..",
            ".WWWwwwwwwwwWww.",
            "WWWWWWWWWWWWWwww",
            "WWWWWWWWWWWWWwww",
            "WWWWWWWWWWWWWwww",
            "WWWWWWWWWWWWwwww",
            "WWWWwWWWWWwWwwwv",
            "WWWwWWwWWwWWwwwv",
            ".WWwWWwWWwWWwwv.",
            "..wwwwvwwvwwwv..",
        ]),
        1: (8, 6, [
            "..WWw......WWw..",
            "..WKw......WKw..",
            "...WKw....WKw...",
            "...WKw....WKw...",
            "...WKw....WKw...",
            "...WKw....WKw...",
            "...WWw....WWw...",
            "..WWWWWWWWWWWw..",
            ".WWWWWWWWWWWWww.",
            ".WWWWWWWWWWWWww.",
            ".WWrRWWWWWWrRww.",
            ".WWRRWWWWWWRRww.",
            ".WWWWWWNNWWWWww.",
            "..WWWWWvvWWWww..",
            "..wWWWWWWWWWww..",
            ".WWWwwwwwwwwWww.",
            "WWWWWWWWWWWWWwww",
            "WWWWWWWWWWWWWwww",
            "WWWWWWWWWWWWwwww",
            "WWWWwWWWWWwWwwwv",
            "WWWwWWwWWwWWwwwv",
            ".WWwWWwWWwWWwwv.",
            "..wwwwvwwvwwwv..",
            "................",
        ]),
        2: (9, 5, [
            "..WW......WW..",
            "..WKw....WKw..",
            "..WKw....WKw..",
            "..WKw....WKw..",
            "..WWw....WWw..",
            ".WWWWWWWWWWWw.",
            "WWWWWWWWWWWWww",
            "WWrRWWWWWWrRww",
            "WWRRWWWWWWRRww",
            "WWWWWWNNWWWWww",
            ".WWWWWvvWWWww.",
            ".wWWWWWWWWWww.",
            ".WWwwwwwwwwWw.",
            "WWWWWWWWWWWWww",
            "WWWWWWWWWWWWww",
            "WWWWWWWWWWWWww",
            ".WWWWWWWWWWww.",
            ".WWWWWWWWWWww.",
            "..WWWWWWWWww..",
            "..WwW....Wwv..",
            "..WwW....Wwv..",
            "..wwv....wwv..",
        ]),
        3: (7, 9, [
            "WWw..............WWw",
            ".WKw............WKw.",
            "..WKw..........WKw..",
            "...WKw........WKw...",
            "....WWw......WWw....",
            ".....WWWWWWWWWWw....",
            "....WWWWWWWWWWWww...",
            "....WWrRWWWWrRWww...",
            "....WWRRWWWWRRWww...",
            "....WWWWWNNWWWWww...",
            ".....WWWWvvWWWww....",
            "...WWwwwwwwwwwwWww..",
            "..WWWWWWWWWWWWWWwww.",
            ".WWWWWWWWWWWWWWWwwwv",
            ".WWWWWWWWWWWWWWwwwwv",
            ".WWWwWWWWWWWWwWwwwv.",
            "..WwWWwWWWWwWWwwwv..",
            "..wwwwvwwwwvwwwwv...",
            "....................",
        ]),
    }
    SIDE = {
        0: (5, 6, [
            ".........WWw..........",
            "........WKKw..........",
            "........WKKw..........",
            ".........WKKw.........",
            ".........WKKw.........",
            "..........WKKw........",
            "..........WWKw........",
            "...........WWWWWw.....",
            "..........WWWWWWWw....",
            "..........WWWWWrRWw...",
            "..........WWWWWRRWWw..",
            "...WWWWWW.WWWWWWWWWN..",
            "..WWWWWWWWWWWWWWWWWw..",
            ".WWWWWWWWWWWWWWWWWw...",
            "WWWWWWWWWWWWWWWWWw....",
            "WWWWWWWWWWWWWWWWWw....",
            "WWWWWWWWWWWWWWWWww....",
            "WWWWWWWWWWWWWWWwww....",
            ".WWWWWWWWwwWWWWwww....",
            ".wWWWWWWwWWwwWwwwv....",
            "..wwWWWWWwwwwWWww.....",
            "...wwwwwwwwwvwwwv.....",
            "....vvvvvvv.vvvv......",
            "......................",
        ]),
        1: (5, 7, [
            "..........WWw.........",
            ".........WKKw.........",
            ".........WKKw.........",
            "..........WKKw........",
            "..........WKKw........",
            "..........WWKw........",
            "...........WWWWWw.....",
            "..........WWWWWWWw....",
            "..........WWWWWrRWw...",
            "..........WWWWWRRWWw..",
            "...WWWWWW.WWWWWWWWWN..",
            "..WWWWWWWWWWWWWWWWWw..",
            ".WWWWWWWWWWWWWWWWWw...",
            "WWWWWWWWWWWWWWWWWw....",
            "WWWWWWWWWWWWWWWWWw....",
            "WWWWWWWWWWWWWWWWww....",
            "WWWWWWWWWWWWWWWwww....",
            ".WWWWWWWWwwWWWWwww....",
            ".wWWWWWWwWWwwWwwwv....",
            "..wwWWWWWwwwwWWww.....",
            "...wwwwwwwwwvwwwv.....",
            "....vvvvvvv.vvvv......",
            "......................",
        ]),
        2: (3, 8, [
            ".........WWWw...........",
            "..........WKKWw.........",
            "...........WKKWw........",
            "............WKKWw.......",
            ".............WWWWWWw....",
            "............WWWWWWWWw...",
            "............WWWWWrRWWw..",
            "....WWWWWWWWWWWWWRRWWWw.",
            "..WWWWWWWWWWWWWWWWWWWWN.",
            ".WWWWWWWWWWWWWWWWWWWww..",
            "WWWWWWWWWWWWWWWWWWWww...",
            "WWWWWWWWWWWWWWWWWWww....",
            ".wWWWWWWWWWWWWWwwww.....",
            "..wwwwwwwwwWWwwwvWw.....",
            "vwwv.......WWwv..WWw....",
            "vwv.........Wwv...WWw...",
            "............wwv....wwv..",
            "....................vv..",
        ]),
        3: (4, 9, [
            "..............WWw.......",
            ".............WKKw.......",
            "............WKKw........",
            "...........WKKw.........",
            "..........WWKw..........",
            "...........WWWWWw.......",
            "..........WWWWWWWw......",
            "..........WWWWWrRWw.....",
            "..WWWWWW..WWWWWRRWWw....",
            ".WWWWWWWWWWWWWWWWWWWN...",
            "WWWWWWWWWWWWWWWWWWWw....",
            "WWWWWWWWWWWWWWWWWWw.....",
            "WWWWWWWWWWWWWWWWWww.....",
            ".WWWWWWWWWWWWWWwwwv.....",
            "..wWWWWWwwwWWWWwwwv.....",
            "...wwwwwwwwwwWWwwWw.....",
            "....vvvvvvv..vwv.wwv....",
            "................vvvv....",
            "........................",
        ]),
    }
    BACK = {
        0: (8, 5, [
            "...WWw....WWw...",
            "...WWw....WWw...",
            "...WWw....WWw...",
            "...WWw....WWw...",
            "...WWw....WWw...",
            "...WWw....WwW...",
            "...WWw....WWw...",
            "...WWw....WWw...",
            "..WWWWWWWWWWWw..",
            ".WWWWWWWWWWWWww.",
            ".WWWWWWWWWWWWww.",
            ".WWWWWWWWWWWWww.",
            ".WWWWWWWWWWWWww.",
            ".WWWWWWWWWWWWww.",
            "..WWWWWWWWWWww..",
            "..wWWWWWWWWWww..",
            ".WWWwwwwwwwwWww.",
            "WWWWWWWWWWWWWwww",
            "WWWWWWWWWWWWWwww",
            "WWWWWWWWWWWWWwww",
            "WWWWWWWWWWWWwwww",
            "WWWWWWWWWWWWwwwv",
            "WWwWWWWWWWWwwwwv",
            ".WWwwWWWWWwwwwv.",
            "..wwwwwwwwwwwv..",
        ]),
    }

    TAIL = [".WW.", "WWWw", "WWww", ".wv."]
    BACK_PUFF = [".vvv.", "vWWWv", "vWWwv", ".vwv."]
    # where the tail sits, relative to the pose's template
    SIDE_TAIL = {0: (-2, 11), 1: (-2, 10), 2: (-2, 8), 3: (-2, 8)}
    BACK_TAIL = {0: (6, 19), 1: (6, 18), 2: (5, 14), 3: (8, 13)}

    def frame(self, view, i):
        f = blank(32, 32)
        if view == "front":
            x0, y0, rows = self.FRONT[i]
            stamp(f, rows, x0, y0)
        elif view == "right":
            x0, y0, rows = self.SIDE[i]
            dx, dy = self.SIDE_TAIL[i]
            stamp(f, self.TAIL, x0 + dx, y0 + dy)
            stamp(f, rows, x0, y0)
        else:
            x0, y0, rows = self.back(i)
            stamp(f, rows, x0, y0)
            dx, dy = self.BACK_TAIL[i]
            stamp(f, self.BACK_PUFF, x0 + dx, y0 + dy)
        return f

    def back(self, i):
        """From behind: the front poses with the face turned away."""
        if i == 0:
            return self.BACK[0]
        x0, y0, rows = self.FRONT[i]
        hidden = {"K": "W", "R": "W", "r": "W", "N": "W"}
        rows = ["".join(hidden.get(c, c) for c in r).replace("vv", "WW")
                for r in rows]
        return x0, y0, rows


HERO = Hero()
RABBIT = Rabbit()
