# Every picture of the demo game: demo_picture(drawing member format). Drawings are
# pictures/<drawing>.svg; the member is its name in the script archive, without extension.
# Each format the game loads is used: JPEG, PNG, TIFF, BMP (24 and 32 bits).

# Backgrounds. Seven characters: family, then four layer digits; nine characters: six digits.
demo_picture(bg/BGA0000 BGA0000 jpeg)       # the town by the sea
demo_picture(bg/BGA1000 BGA1000 png)        #   evening light
demo_picture(bg/BGA2000 BGA2000 png)        #   night
demo_picture(bg/BGA0100 BGA0100 tiff)       #   a bicycle
demo_picture(bg/BGA0001 BGA0001 bmp32)      #   seagulls
demo_picture(bg/BGB0000 BGB0000 png)        # the hill
demo_picture(bg/BGB1000 BGB1000 png)        #   sunset
demo_picture(bg/BGB2000 BGB2000 png)        #   night with stars
demo_picture(bg/BGC000000 BGC000000 bmp)    # my room
demo_picture(bg/BGC100000 BGC100000 png)    #   night, the desk lamp on
demo_picture(bg/BGC000001 BGC000001 png)    #   rain on the window
demo_picture(bg/BGD0000 BGD0000 png)        # the station

# Event pictures (the CG album's entries).
demo_picture(event/EVA0000 EVA0000 jpeg)    # Mina at the shore
demo_picture(event/EVA0100 EVA0100 png)     #   the sea sparkles
demo_picture(event/EVB0000 EVB0000 jpeg)    # Sora painting the sky
demo_picture(event/EVC000000 EVC000000 jpeg)  # the hill at night
demo_picture(event/EVC100000 EVC100000 png)   #   a shooting star

# Figures: whole body "H<nn>0000" (800 x 600), body "<c>00<nn>00" and face "<c>0000<nn>" (320 x 600;
# the faces cover the body's face).
demo_picture(figure/H010000 H010000 png)
demo_picture(figure/H020000 H020000 png)
foreach(c A B)
  demo_picture(figure/${c}000100 ${c}000100 png)
  foreach(face 1 2 3)
    demo_picture(figure/${c}00000${face} ${c}00000${face} png)
  endforeach()
endforeach()

# Ending pictures "ed01" to the count of config.xml.
foreach(n 01 02 03)
  demo_picture(ending/ed${n} ed${n} jpeg)
endforeach()

# System screens.
demo_picture(brand brand bmp)
demo_picture(title/title title/title png)
demo_picture(title/backlogface title/backlogface png)
demo_picture(title/cg_p1 title/cg_p1 png)
demo_picture(title/cg_p2 title/cg_p2 png)
demo_picture(title/s_p1 title/s_p1 png)
demo_thumbs(title/cg_thumb1 title/locked event/EVA0000 event/EVB0000 event/EVC000000)
demo_thumbs(title/s_thumb1 title/locked event/EVA0000 event/EVB0000)
foreach(n 1 2 3 4)
  demo_picture(manual/rm_base${n} title/rm_base${n} jpeg)
endforeach()
demo_picture(manual/rm_parts title/rm_parts png)

# The four-way selection screen.
demo_picture(select/selbg select/selbg jpeg)
demo_picture(turnbg turnbg png)
foreach(key A B C D AB CD)
  demo_picture(select/SEL_${key}_0 select/SEL_${key}_0 png)
  demo_picture(select/SEL_${key}_1 select/SEL_${key}_1 png)
endforeach()

# Save thumbnails: "thumb/" and a background's first three letters stands for every background with
# those letters, so only a place of one look has one (the town, the hill and the room, each with its
# times and layers, and the events EVA and EVC use the screen instead).
demo_scaled(bg/BGD0000 thumb/BGD tiff 140 105)
demo_scaled(event/EVB0000 thumb/EVB png 140 105)
