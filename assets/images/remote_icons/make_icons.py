#!/usr/bin/env python3
"""Draws the remote icons of Tarnwick: a coloured tile, a white glyph for the kind of
storage and a short monogram. Run it to regenerate the .svg files beside it."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

GLYPHS = {
    # a cloud: hosted drives and photo stores
    "cloud": '<path d="M19 40a9 9 0 0 1 1.5-17.9A12 12 0 0 1 43.6 20 10 10 0 0 1 45 40z" fill="#fff"/>',
    # a bucket: object stores
    "bucket": '<ellipse cx="32" cy="18" rx="15" ry="5" fill="#fff"/>'
              '<path d="M17 18v20c0 2.8 6.7 5 15 5s15-2.2 15-5V18c0 2.8-6.7 5-15 5s-15-2.2-15-5z" fill="#fff" opacity=".85"/>',
    # a server: protocols
    "server": '<rect x="16" y="13" width="32" height="12" rx="3" fill="#fff"/>'
              '<rect x="16" y="29" width="32" height="12" rx="3" fill="#fff" opacity=".85"/>'
              '<circle cx="42" cy="19" r="2" fill="{c}"/><circle cx="42" cy="35" r="2" fill="{c}"/>',
    # a hard disk: the local file system
    "disk": '<rect x="13" y="16" width="38" height="24" rx="4" fill="#fff"/>'
            '<rect x="17" y="32" width="20" height="3" rx="1.5" fill="{c}"/><circle cx="44" cy="33.5" r="2.5" fill="{c}"/>',
    # stacked layers: backends that wrap other remotes
    "layers": '<path d="M32 11l18 9-18 9-18-9z" fill="#fff"/>'
              '<path d="M14 27l18 9 18-9" fill="none" stroke="#fff" stroke-width="3.5" stroke-linejoin="round"/>'
              '<path d="M14 34l18 9 18-9" fill="none" stroke="#fff" stroke-width="3.5" stroke-linejoin="round" opacity=".8"/>',
    # a padlock: encrypting backends
    "lock": '<path d="M24 25v-5a8 8 0 0 1 16 0v5" fill="none" stroke="#fff" stroke-width="4"/>'
            '<rect x="19" y="25" width="26" height="18" rx="3" fill="#fff"/><circle cx="32" cy="34" r="3" fill="{c}"/>',
    # a chip: the in-memory backend
    "chip": '<rect x="20" y="14" width="24" height="26" rx="3" fill="#fff"/>'
            '<path d="M16 19h4M16 27h4M16 35h4M44 19h4M44 27h4M44 35h4" stroke="#fff" stroke-width="3" stroke-linecap="round"/>',
    # a globe: web and archive services
    "globe": '<circle cx="32" cy="27" r="14" fill="none" stroke="#fff" stroke-width="3.5"/>'
             '<ellipse cx="32" cy="27" rx="6" ry="14" fill="none" stroke="#fff" stroke-width="3"/>'
             '<path d="M18 27h28" stroke="#fff" stroke-width="3"/>',
}

# file name: (glyph, tile colour, monogram)
ICONS = {
    # backend types
    "Alias": ("layers", "#6d7a8a", "AL"), "AzureBlob": ("bucket", "#2f6fb5", "AZ"),
    "AzureFile": ("server", "#2f6fb5", "AZF"), "b2": ("bucket", "#c8332f", "B2"),
    "Box": ("cloud", "#2b70c9", "BOX"), "Cache": ("layers", "#7a6a8a", "CA"),
    "chunker": ("layers", "#5f7f6a", "CH"), "Combine": ("layers", "#5a6e99", "CO"),
    "Compress": ("layers", "#8a6d4f", "ZIP"), "crypt": ("lock", "#3f4a5a", "CR"),
    "GoogleDrive": ("cloud", "#2f9e5b", "GD"), "Dropbox": ("cloud", "#2d62d8", "DB"),
    "filefabric": ("cloud", "#3b5f8c", "FF"), "1Fichier": ("cloud", "#c9602c", "1F"),
    "FTP": ("server", "#52708a", "FTP"), "GoogleStorage": ("bucket", "#3b7de0", "GCS"),
    "GooglePhotos": ("cloud", "#d9503f", "GP"), "Hasher": ("layers", "#6b5b95", "#"),
    "hdfs": ("server", "#d7a521", "HD"), "HiDrive": ("cloud", "#e07b24", "HI"),
    "HTTP": ("globe", "#4a7aa8", "HTTP"), "imagekit": ("cloud", "#3a6fd1", "IK"),
    "InternetArchive": ("globe", "#5c5c5c", "IA"), "Jottacloud": ("cloud", "#6a3fb5", "JC"),
    "Koofr": ("cloud", "#2f8fce", "KO"), "Linkbox": ("cloud", "#2e9bd6", "LB"),
    "local": ("disk", "#4d5866", ""), "Mailru": ("cloud", "#1f6fd0", "MR"),
    "MEGA": ("cloud", "#d23a3a", "M"), "memory": ("chip", "#5b6b7b", "RAM"),
    "netstorage": ("globe", "#1f8bb3", "NS"), "OneDrive": ("cloud", "#1e74c8", "OD"),
    "OpenDrive": ("cloud", "#3f8f3f", "OP"), "oracleobjectstorage": ("bucket", "#c8452f", "OCI"),
    "pCloud": ("cloud", "#1fa5a5", "PC"), "PikPak": ("cloud", "#3276e8", "PK"),
    "premiumize": ("cloud", "#e08a1e", "PM"), "protondrive": ("lock", "#6c4bd1", "PD"),
    "putio": ("cloud", "#2c9c77", "PIO"), "qingstor": ("bucket", "#2a86c9", "QS"),
    "Quatrix": ("cloud", "#2b5fa3", "QX"), "S3": ("bucket", "#d9822b", "S3"),
    "Seafile": ("cloud", "#e4872a", "SF"), "SFTP": ("server", "#3d6a5c", "SSH"),
    "Citrix": ("cloud", "#4b6fa8", "SHF"), "Sia": ("cloud", "#1aa37a", "SIA"),
    "SMB": ("server", "#4866a8", "SMB"), "Storj": ("bucket", "#2a5bd7", "SJ"),
    "sugar": ("cloud", "#79a83a", "SS"), "Swift": ("bucket", "#c9432f", "SW"),
    "ulozto": ("cloud", "#3aa34f", "UL"), "union": ("layers", "#4f6f8f", "UN"),
    "uptobox": ("cloud", "#3a87c9", "UB"), "WebDAV": ("globe", "#3c7f9f", "DAV"),
    "Yandex_Disk": ("cloud", "#d9463a", "YD"), "Zoho": ("cloud", "#d9a02b", "ZO"),
    # S3-compatible and Koofr providers
    "AWS": ("bucket", "#e08a1e", "AWS"), "Alibaba": ("bucket", "#e0662b", "ALI"),
    "arvancloud": ("bucket", "#22a06b", "AR"), "Ceph": ("bucket", "#d7453a", "CEPH"),
    "ChinaMobile": ("bucket", "#1f7fd1", "CM"), "cloudflare": ("bucket", "#e8892a", "CF"),
    "DigitalOcean": ("bucket", "#1f7fe0", "DO"), "Dreamhost": ("bucket", "#2a4f8f", "DH"),
    "googleStorage": ("bucket", "#3b7de0", "GCS"), "Huawei": ("bucket", "#d22f2f", "HW"),
    "ibmcos": ("bucket", "#2f5fb5", "IBM"), "idrive": ("bucket", "#2d7fc9", "IDE"),
    "IONOS": ("bucket", "#1e4f9e", "IO"), "Leviia": ("bucket", "#3fa0c9", "LV"),
    "Liara": ("bucket", "#4d5fd1", "LI"), "Linode": ("bucket", "#2f9e5b", "LN"),
    "Seagate": ("bucket", "#4a9e2f", "LC"), "Magalu": ("bucket", "#1f72d6", "MG"),
    "MINIO": ("bucket", "#c72e49", "MIO"), "Netease": ("bucket", "#d23a3a", "NE"),
    "Petabox": ("bucket", "#3a5fd1", "PB"), "Kodo": ("bucket", "#2a9fd6", "QN"),
    "RackCorp": ("bucket", "#3b3f8f", "RC"), "Rclone": ("bucket", "#3f7fbf", "RC"),
    "Scaleway": ("bucket", "#5b3fb5", "SCW"), "SeaweedFS": ("bucket", "#2f8f6f", "SW"),
    "StackPath": ("bucket", "#3a3a3a", "SP"), "Synology": ("server", "#3a6fb5", "SYN"),
    "Tencent": ("bucket", "#2a7fe0", "TC"), "Wasabi": ("bucket", "#2f9e3f", "WA"),
}


# A stroke font of our own on a 4 by 6 grid (x right, y down): SVG text would need the
# platform's fonts, and the core renders icons without a GUI application.
STROKES = {
    "A": [[(0, 6), (0, 2), (2, 0), (4, 2), (4, 6)], [(0, 3.5), (4, 3.5)]],
    "B": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(0, 0), (3, 0), (4, 1), (4, 2), (3, 3)]],
    "C": [[(4, 0.5), (3.5, 0), (0.5, 0), (0, 0.5), (0, 5.5), (0.5, 6), (3.5, 6), (4, 5.5)]],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 0.5), (3.5, 0), (0.5, 0), (0, 0.5), (0, 5.5), (0.5, 6), (3.5, 6), (4, 5.5), (4, 3.5), (2, 3.5)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(1, 0), (3, 0)], [(2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "J": [[(4, 0), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.5)], [(1.3, 2.7), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(0.5, 0), (3.5, 0), (4, 0.5), (4, 5.5), (3.5, 6), (0.5, 6), (0, 5.5), (0, 0.5), (0.5, 0)]],
    "P": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)]],
    "Q": [[(0.5, 0), (3.5, 0), (4, 0.5), (4, 5.5), (3.5, 6), (0.5, 6), (0, 5.5), (0, 0.5), (0.5, 0)], [(2.5, 4.5), (4, 6.3)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    "S": [[(4, 0.5), (3.5, 0), (0.5, 0), (0, 0.5), (0, 2.5), (0.5, 3), (3.5, 3), (4, 3.5), (4, 5.5), (3.5, 6), (0.5, 6), (0, 5.5)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 5.5), (0.5, 6), (3.5, 6), (4, 5.5), (4, 0)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 2.5), (3, 6), (4, 0)]],
    "X": [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "Z": [[(0, 0), (4, 0), (0, 6), (4, 6)]],
    "1": [[(1, 1), (2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2.5), (0, 6), (4, 6)]],
    "3": [[(0, 0.5), (0.5, 0), (3.5, 0), (4, 0.5), (4, 2.5), (3.5, 3), (1.5, 3)], [(3.5, 3), (4, 3.5), (4, 5.5), (3.5, 6), (0.5, 6), (0, 5.5)]],
    "#": [[(1.3, 0), (0.7, 6)], [(3.3, 0), (2.7, 6)], [(0, 2), (4, 2)], [(0, 4), (4, 4)]],
}


def monogram(label, colour="#fff"):
    """The label in the stroke font, centred at the foot of the tile."""
    unit = 1.6 if len(label) <= 2 else (1.3 if len(label) == 3 else 1.05)
    advance = 6 * unit
    width = advance * len(label) - 2 * unit
    left = 32 - width / 2
    top = 60 - 7.5 * 1.6 - 6 * unit / 2 + 6 * 1.6 / 2 - 2
    paths = []
    for i, ch in enumerate(label):
        for stroke in STROKES[ch]:
            pts = " ".join(f"{left + i * advance + x * unit:.2f},{top + y * unit:.2f}" for x, y in stroke)
            paths.append(f'<polyline points="{pts}"/>')
    return (f'<g fill="none" stroke="{colour}" stroke-width="{unit * 1.25:.2f}" stroke-linecap="round" '
            f'stroke-linejoin="round">{"".join(paths)}</g>')

# Files whose names differ from another only by case get another name on disk, so the
# tree checks out on case-insensitive file systems; the resource keeps the exact name.
ON_DISK = {"googleStorage": "googleStorage_provider"}


def svg(glyph, colour, label):
    body = GLYPHS[glyph].replace("{c}", colour)
    text = monogram(label) if label else ""
    if not label:
        body = f'<g transform="translate(0 5)">{body}</g>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">'
            f'<rect x="2" y="2" width="60" height="60" rx="12" fill="{colour}"/>{body}{text}</svg>\n')


if __name__ == "__main__":
    for name, (glyph, colour, label) in ICONS.items():
        with open(os.path.join(HERE, ON_DISK.get(name, name) + ".svg"), "w") as f:
            f.write(svg(glyph, colour, label))
