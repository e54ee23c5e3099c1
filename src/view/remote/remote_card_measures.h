#pragma once

// The type sizes of a remote card, from the width its parent gives it: the base size a, the
// scale c of the scaled texts and the spacing b.
struct RemoteCardMeasures {
    int baseSize = 14; // a
    double scale = 1; // c
    int spacing = 4; // b

    static RemoteCardMeasures forWidth(int width)
    {
        RemoteCardMeasures m;
        m.baseSize = width < 100 ? 7 : width < 170 ? 11 : width < 200 ? 13 : 14;
        m.scale = width < 160 ? 0.8 : 1.0;
        m.spacing = width < 160 ? 1 : 4;
        return m;
    }

    double nameSize() const { return (baseSize + 2) * scale; }
    double textSize() const { return baseSize * scale; }
    double figureLineWidth() const { return 130 * scale; }

    friend bool operator==(const RemoteCardMeasures &, const RemoteCardMeasures &) = default;
};
